// Kdenlive 22.12 shows a stored frei0r value v as v * factor with no offset,
// and reads min and max as shown values and default as a stored one. The
// weights' line has an offset (v * 400 - 200), so their sliders show the
// weight plus 200, and say so in the label.
#include <string>

#include "editors/EditorControls.h"
#include "editors/EditorFiles.h"

namespace velbrin::editors {
namespace {

std::string Attribute(const char* name, const std::string& value)
{
    return std::string(" ") + name + "=\"" + value + "\"";
}

// What a slider shows once its offset is dropped.
std::string ShownLabel(const Slider& slider)
{
    if (slider.offset == 0.0) return slider.label;
    const std::string sign = slider.offset < 0.0 ? " + " : " - ";
    return slider.label + sign + Number(slider.offset < 0.0 ? -slider.offset : slider.offset);
}

void WriteSlider(std::ostream& out, const Slider& slider)
{
    const double stored = ToFrei0r(slider, slider.defaultValue);
    out << "    <parameter type=\"animated\"" << Attribute("name", slider.property)
        << Attribute("default", Number(stored)) << Attribute("min", Number(slider.minimum - slider.offset))
        << Attribute("max", Number(slider.maximum - slider.offset)) << Attribute("factor", Number(slider.factor))
        << Attribute("decimals", std::to_string(slider.decimals)) << Attribute("suffix", slider.suffix) << ">\n"
        << "        <name>" << ShownLabel(slider) << "</name>\n"
        << "    </parameter>\n";
}

void WriteChoice(std::ostream& out, const Choice& choice)
{
    std::string values;
    std::string names;
    for (std::size_t i = 0; i < choice.names.size(); ++i) {
        if (i > 0) {
            values += ';';
            names += ',';
        }
        values += Number(choice.values[i]);
        names += choice.names[i];
    }
    out << "    <parameter type=\"list\"" << Attribute("name", choice.property)
        << Attribute("default", Number(choice.defaultValue)) << Attribute("paramlist", values) << ">\n"
        << "        <paramlistdisplay>" << names << "</paramlistdisplay>\n"
        << "        <name>" << choice.label << "</name>\n"
        << "    </parameter>\n";
}

}  // namespace

void WriteKdenliveEffect(std::ostream& out)
{
    const EditorControls& controls = Controls();
    out << "<?xml version=\"1.0\"?>\n<!DOCTYPE kpartgui>\n"
        << "<effect LC_NUMERIC=\"C\"" << Attribute("tag", controls.service) << Attribute("id", controls.service)
        << ">\n"
        << "    <name>" << controls.name << "</name>\n"
        << "    <description>" << controls.description << "</description>\n"
        << "    <author>rqvisual.net</author>\n";
    for (const Slider& slider : controls.sliders) WriteSlider(out, slider);
    for (const Choice& choice : controls.choices) WriteChoice(out, choice);
    // Distance refers to the project's width, whatever size the preview has.
    out << "    <parameter type=\"fixed\"" << Attribute("name", controls.referenceWidth)
        << Attribute("default", "%width") << "/>\n"
        << "</effect>\n";
}

}  // namespace velbrin::editors
