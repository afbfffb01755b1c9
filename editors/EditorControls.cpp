#include "editors/EditorControls.h"

#include <cmath>

#include "effect/ParameterTable.h"
#include "effect/UserValues.h"
#include "frei0r/Parameters.h"

namespace velbrin::editors {
namespace {

using frei0r::ParamIndex;

constexpr double kPercent = 100.0;

struct SliderRange {
    ParamIndex index;
    const char* label;
    double minimum, maximum;
    int decimals;
};

// A slider on the frei0r parameter's own line, from the effect's table.
Slider SliderOn(const SliderRange& range, const char* suffix)
{
    const frei0r::ParamLine& line = *frei0r::LineOf(range.index);
    const double v = frei0r::DefaultParamValues()[range.index];
    return {frei0r::SpecOf(range.index).name, range.label, line.span, line.origin, range.minimum,
            range.maximum, line.At(v), range.decimals, suffix};
}

// The anchor in percent of the frame, inside it and one frame beyond each edge.
Slider AnchorSlider(ParamIndex index, const char* label)
{
    return {frei0r::SpecOf(index).name, label, kPercent, 0.0, -kPercent, 2.0 * kPercent,
            frei0r::DefaultParamValues()[index] * kPercent, 1, " %"};
}

// Ranges cover the other host's sliders; angles a turn either way, the
// direction one turn.
constexpr double kTurn = 360.0;
constexpr int kAngleDecimals = 1;

EditorControls Build()
{
    EditorControls c;
    c.service = "frei0r.rq_velbrin";
    c.shotcutName = "rq_velbrin";
    c.referenceWidth = frei0r::SpecOf(frei0r::kReferenceWidth).name;
    c.name = "RQ Velbrin";
    c.description = "Red, green and blue moved, scaled and turned apart.";
    c.sliders = {
        AnchorSlider(frei0r::kAnchorX, "Anchor X"),
        AnchorSlider(frei0r::kAnchorY, "Anchor Y"),
        SliderOn({frei0r::kDistance, kDistanceSpec.label, kDistanceSpec.sliderMin, 4.0 * kDistanceSpec.sliderMax,
                  kDistanceSpec.decimals},
                 " px"),
        SliderOn({frei0r::kDirection, kDirectionSpec.label, 0.0, kTurn, kAngleDecimals}, " °"),
        SliderOn({frei0r::kScale, kScaleSpec.label, kScaleSpec.validMin, kScaleSpec.validMax, kScaleSpec.decimals},
                 " %"),
        SliderOn({frei0r::kRotation, kRotationSpec.label, -kTurn, kTurn, kAngleDecimals}, " °"),
        SliderOn({frei0r::kWeightRed, kWeightRedSpec.label, kWeightRedSpec.sliderMin, kWeightRedSpec.sliderMax,
                  kWeightRedSpec.decimals},
                 " %"),
        SliderOn({frei0r::kWeightGreen, kWeightGreenSpec.label, kWeightGreenSpec.sliderMin,
                  kWeightGreenSpec.sliderMax, kWeightGreenSpec.decimals},
                 " %"),
        SliderOn({frei0r::kWeightBlue, kWeightBlueSpec.label, kWeightBlueSpec.sliderMin, kWeightBlueSpec.sliderMax,
                  kWeightBlueSpec.decimals},
                 " %"),
        SliderOn({frei0r::kHueShift, kHueShiftSpec.label, -kTurn, kTurn, kAngleDecimals}, " °"),
    };

    Choice blend{frei0r::SpecOf(frei0r::kNegativeAdd).name, kBlendMethodLabel, {}, {}, 0.0, true};
    for (std::size_t i = 0; i < kBlendMethodEntries.size(); ++i) {
        blend.names.push_back(kBlendMethodEntries[i]);
        blend.values.push_back(kBlendAdd + static_cast<std::int32_t>(i) == kBlendNegativeAdd ? 1.0 : 0.0);
    }
    blend.defaultValue = frei0r::DefaultParamValues()[frei0r::kNegativeAdd];

    // round(v * 3) picks the mode: each mode near its own third, in two
    // decimals. Kdenlive finds a list's entry by the text of the stored value,
    // which it shortens to six digits, so the thirds themselves never match.
    Choice tiling{frei0r::SpecOf(frei0r::kTiling).name, kTilingLabel, {}, {}, 0.0, false};
    const double steps = static_cast<double>(kTilingEntries.size() - 1);
    for (std::size_t i = 0; i < kTilingEntries.size(); ++i) {
        tiling.names.push_back(kTilingEntries[i]);
        tiling.values.push_back(std::round(static_cast<double>(i) / steps * kPercent) / kPercent);
    }
    tiling.defaultValue = tiling.values[static_cast<std::size_t>(kTilingDefault - kTilingOff)];
    c.choices = {blend, tiling};
    return c;
}

}  // namespace

const EditorControls& Controls()
{
    static const EditorControls controls = Build();
    return controls;
}

double ToFrei0r(const Slider& slider, double user)
{
    return (user - slider.offset) / slider.factor;
}

std::string Number(double value)
{
    return FormatNumber(value);
}

}  // namespace velbrin::editors
