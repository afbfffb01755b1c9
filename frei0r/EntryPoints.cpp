// The frei0r entry points: the library's only exports. Each one is a thin C
// shell around the instance, the parameter table and the frame render; no
// exception crosses it.
// frei0r.h declares the entry points without a linkage of their own.
extern "C" {
#include <frei0r.h>
}

#include <new>

#include "frei0r/Instance.h"
#include "frei0r/Parameters.h"
#include "frei0r/RenderFrame.h"

namespace {

using velbrin::frei0r::Instance;

constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 0;

static_assert(static_cast<int>(velbrin::frei0r::ParamType::Bool) == F0R_PARAM_BOOL &&
              static_cast<int>(velbrin::frei0r::ParamType::Double) == F0R_PARAM_DOUBLE);

Instance* InstanceOf(f0r_instance_t instance)
{
    return static_cast<Instance*>(instance);
}

bool IsParam(int index)
{
    return index >= 0 && index < velbrin::frei0r::kParamCount;
}

}  // namespace

#define VELBRIN_EXPORT extern "C" __attribute__((visibility("default")))

// Nothing is global, so there is nothing to set up or tear down.
VELBRIN_EXPORT int f0r_init()
{
    return 1;
}

VELBRIN_EXPORT void f0r_deinit() {}

VELBRIN_EXPORT void f0r_get_plugin_info(f0r_plugin_info_t* info)
{
    if (info == nullptr) return;
    // The name hosts show. MLT and FFmpeg find the filter by its file name;
    // GStreamer's element stays frei0r-filter-rq-velbrin.
    info->name = "RQ Velbrin";
    info->author = "rqvisual.net";
    info->plugin_type = F0R_PLUGIN_TYPE_FILTER;
    info->color_model = F0R_COLOR_MODEL_RGBA8888;
    info->frei0r_version = FREI0R_MAJOR_VERSION;
    info->major_version = kVersionMajor;
    info->minor_version = kVersionMinor;
    info->num_params = velbrin::frei0r::kParamCount;
    info->explanation = "Red, green and blue moved, scaled and turned apart.";
}

VELBRIN_EXPORT void f0r_get_param_info(f0r_param_info_t* info, int param_index)
{
    if (info == nullptr || !IsParam(param_index)) return;
    const velbrin::frei0r::ParamSpec& spec = velbrin::frei0r::SpecOf(param_index);
    info->name = spec.name;
    info->type = static_cast<int>(spec.type);
    try {
        info->explanation = velbrin::frei0r::ExplanationText(param_index);
    } catch (...) {
        info->explanation = nullptr;  // frei0r allows none
    }
}

VELBRIN_EXPORT f0r_instance_t f0r_construct(unsigned int width, unsigned int height)
{
    return new (std::nothrow) Instance{width, height};
}

VELBRIN_EXPORT void f0r_destruct(f0r_instance_t instance)
{
    delete InstanceOf(instance);
}

// Bool and double parameters both arrive as a double. A value that is not
// finite is refused: the parameter keeps the value it had.
VELBRIN_EXPORT void f0r_set_param_value(f0r_instance_t instance, f0r_param_t param, int param_index)
{
    if (instance == nullptr || param == nullptr || !IsParam(param_index)) return;
    const double value = *static_cast<const double*>(param);
    if (velbrin::frei0r::Accepts(value)) InstanceOf(instance)->values[param_index] = value;
}

VELBRIN_EXPORT void f0r_get_param_value(f0r_instance_t instance, f0r_param_t param, int param_index)
{
    if (instance == nullptr || param == nullptr || !IsParam(param_index)) return;
    *static_cast<double*>(param) = InstanceOf(instance)->values[param_index];
}

VELBRIN_EXPORT void f0r_update(f0r_instance_t instance, double /*time*/, const uint32_t* inframe, uint32_t* outframe)
{
    if (instance == nullptr || inframe == nullptr || outframe == nullptr) return;
    velbrin::frei0r::RenderFrame(*InstanceOf(instance), inframe, outframe);
}

// Hosts that prefer the general form call this one; a filter reads only the
// first input.
VELBRIN_EXPORT void f0r_update2(f0r_instance_t instance, double time, const uint32_t* inframe1,
                                const uint32_t* /*inframe2*/, const uint32_t* /*inframe3*/, uint32_t* outframe)
{
    f0r_update(instance, time, inframe1, outframe);
}
