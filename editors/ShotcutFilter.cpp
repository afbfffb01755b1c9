// Shotcut's description and panel. The panel shows user units and writes the
// frei0r values; the description's keyframe curves run over the frei0r values
// of each slider's ends.
#include <string>

#include "editors/EditorControls.h"
#include "editors/EditorFiles.h"

namespace velbrin::editors {
namespace {

// Nothing is escaped, so the text must hold no single quote, backslash or line break if it is to
// stay one JavaScript literal.
std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

// Values stay in user units, with factor and offset alongside for the panel to convert them. The
// comma after the last entry adds no element to a JavaScript array.
std::string SliderArray(const EditorControls& controls)
{
    std::string text = "[\n";
    for (const Slider& s : controls.sliders) {
        text += "        { property: " + Quoted(s.property) + ", label: qsTr(" + Quoted(s.label) +
                "), factor: " + Number(s.factor) + ", offset: " + Number(s.offset) + ", minimum: " +
                Number(s.minimum) + ", maximum: " + Number(s.maximum) + ", value: " + Number(s.defaultValue) +
                ", decimals: " + std::to_string(s.decimals) + ", suffix: " + Quoted(s.suffix) + " },\n";
    }
    return text + "    ]";
}

std::string ChoiceArray(const EditorControls& controls)
{
    std::string text = "[\n";
    for (const Choice& c : controls.choices) {
        std::string names;
        std::string values;
        // Names and values are matched by index, so values must have at least as many entries as
        // names. Only the names go through qsTr for translation; the values are raw frei0r
        // numbers.
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            if (i > 0) {
                names += ", ";
                values += ", ";
            }
            names += "qsTr(" + Quoted(c.names[i]) + ")";
            values += Number(c.values[i]);
        }
        text += "        { property: " + Quoted(c.property) + ", label: qsTr(" + Quoted(c.label) + "), names: [" +
                names + "], values: [" + values + "], value: " + Number(c.defaultValue) +
                ", toggle: " + (c.toggle ? "true" : "false") + " },\n";
    }
    return text + "    ]";
}

void Replace(std::string& text, const std::string& placeholder, const std::string& value)
{
    for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at)) {
        text.replace(at, placeholder.size(), value);
        // Moves past the inserted text, so a value that contains its own placeholder is not
        // expanded again and the loop ends. The placeholder must not be empty, or it would match
        // at every position.
        at += value.size();
    }
}

}  // namespace

void WriteShotcutMeta(std::ostream& out)
{
    const EditorControls& controls = Controls();
    out << "import QtQuick 2.0\nimport org.shotcut.qml 1.0\n\n"
        << "Metadata {\n"
        << "    type: Metadata.Filter\n"
        << "    name: qsTr(\"" << controls.name << "\")\n"
        << "    keywords: qsTr('colour channels offset split rgb', 'search keywords for the " << controls.name
        << " video filter') + ' velbrin'\n"
        << "    mlt_service: \"" << controls.service << "\"\n"
        << "    objectName: \"" << controls.shotcutName << "\"\n"
        << "    qml: \"ui.qml\"\n\n"
        << "    keyframes {\n"
        << "        allowAnimateIn: true\n"
        << "        allowAnimateOut: true\n"
        << "        simpleProperties: [";
    // Lists the same properties as the Parameter blocks below, in the same order, since both loops
    // walk the slider table.
    for (std::size_t i = 0; i < controls.sliders.size(); ++i)
        out << (i ? ", " : "") << Quoted(controls.sliders[i].property);
    out << "]\n        parameters: [\n";
    for (std::size_t i = 0; i < controls.sliders.size(); ++i) {
        const Slider& s = controls.sliders[i];
        out << "            Parameter {\n"
            << "                name: qsTr(" << Quoted(s.label) << ")\n"
            << "                property: " << Quoted(s.property) << "\n"
            << "                isCurve: true\n"
            << "                minimum: " << Number(ToFrei0r(s, s.minimum)) << "\n"
            << "                maximum: " << Number(ToFrei0r(s, s.maximum)) << "\n"
            << "            }" << (i + 1 < controls.sliders.size() ? "," : "") << "\n";
    }
    out << "        ]\n    }\n}\n";
}

std::string ShotcutPanel(std::string panel)
{
    const EditorControls& controls = Controls();
    // Works on its own copy of the template. Each call scans the whole text, including what
    // earlier calls inserted, so a later placeholder inside a label would be replaced too. A
    // placeholder that the template lacks is passed over without an error.
    Replace(panel, "@SLIDERS@", SliderArray(controls));
    Replace(panel, "@CHOICES@", ChoiceArray(controls));
    Replace(panel, "@REFERENCE_WIDTH@", controls.referenceWidth);
    return panel;
}

}  // namespace velbrin::editors
