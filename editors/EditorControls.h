// The filter's controls as the video editors on MLT (Kdenlive, Shotcut) show
// them, made from the frei0r parameter table so that the editors' files cannot
// drift from the filter: user value = v * factor + offset for a slider, one
// frei0r value per entry for a choice.
#pragma once

#include <string>
#include <vector>

namespace velbrin::editors {

struct Slider {
    const char* property;  // the frei0r parameter's name
    std::string label;
    double factor, offset;  // user value = v * factor + offset
    double minimum, maximum, defaultValue;  // in user units
    int decimals;
    const char* suffix;  // unit text with its leading space
};

struct Choice {
    const char* property;
    std::string label;
    std::vector<const char*> names;
    std::vector<double> values;  // the frei0r value of each name
    double defaultValue;          // the frei0r value
    bool toggle;                  // two entries, 0 and 1: a checkbox where an editor has one
};

struct EditorControls {
    std::vector<Slider> sliders;  // every one keyframable
    std::vector<Choice> choices;
    const char* service;          // MLT's name of the filter
    const char* shotcutName;      // Shotcut's own name for it, saved as shotcut:filter
    const char* referenceWidth;   // the parameter an editor sets to the project width
    const char* name;             // what the editors list
    const char* description;
};

const EditorControls& Controls();

// The raw frei0r value of a user value, and the shortest text that reads back
// as exactly `value`.
double ToFrei0r(const Slider& slider, double user);
std::string Number(double value);

}  // namespace velbrin::editors
