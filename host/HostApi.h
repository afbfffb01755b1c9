// Our declarations of the compositing host's effect interface: the records,
// callbacks, suites and constants the module meets, in the host's own names and
// at global scope, as every effect for this host spells them.
//
// The shipped module runs inside the host on 64-bit Windows, so every record
// here has the host's 64-bit Windows layout. The host's `long` is 32 bits
// there; fixed-width types give the Linux build the very same layout, so the
// in-process test host and the real host see identical bytes. Fields the module
// does not use keep the host's names where they are known, otherwise they are
// reserved members of the right size. The static_asserts after each record pin
// its size, alignment, the offset and size of every field the module touches,
// and the argument kinds of every callback (see host/AbiSignature.h).
//
// Calling convention: x86-64 Windows has a single one, so function pointer
// types carry no convention keyword.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/AbiSignature.h"

// ---------------------------------------------------------------------------
// Scalar types
// ---------------------------------------------------------------------------

using A_long = std::int32_t;
using A_u_long = std::uint32_t;
using A_short = std::int16_t;
using A_u_short = std::uint16_t;
using A_char = char;
using A_u_char = unsigned char;

using PF_Err = A_long;
using PF_Boolean = unsigned char;
using PF_Fixed = A_long;     // signed 16.16 fixed point
using PF_FpLong = double;
using PF_FpShort = float;
using PF_ProgPtr = void*;    // the host's opaque effect reference
using PF_Handle = void**;
using PF_Cmd = A_long;
using PF_ParamIndex = A_long;
using PF_ParamType = A_long;
using PF_ParamFlags = A_long;
using PF_ParamUIFlags = A_long;
using PF_Quality = A_long;
using PF_Field = A_long;
using PF_InFlags = A_long;
using PF_OutFlags = A_long;
using PF_OutFlags2 = A_long;
using PF_WorldFlags = A_long;
using PF_ChannelMask = A_long;
using PF_RenderOutputFlags = A_short;
using PF_PixelFormat = A_long;
using PF_PluginDataPtr = void*;
using SPErr = std::int32_t;

// The layout pins hold wherever pointers are 64 bits wide. A 32-bit target
// (the WebAssembly build, which links module and host into one binary, so
// both sides share whatever layout the compiler gives) has no host to match.
#define VELBRIN_HOST_LAYOUT (sizeof(void*) == 8)
#define VELBRIN_PIN_RECORD(Record, size, align)                                                         \
    static_assert(!VELBRIN_HOST_LAYOUT || (sizeof(Record) == (size) && alignof(Record) == (align)), \
                  #Record " size/alignment")
#define VELBRIN_PIN_FIELD(Record, field, offset, size)                                                     \
    static_assert(!VELBRIN_HOST_LAYOUT || (offsetof(Record, field) == (offset) && sizeof(Record::field) == (size)), \
                  #Record "." #field " offset/size")
#define VELBRIN_PIN_KINDS(FnType, kinds) \
    static_assert(velbrin::abi::HasKinds<FnType>(kinds), #FnType " argument kinds")

// ---------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------

// Command selectors, the first argument of EffectMain.
inline constexpr PF_Cmd PF_Cmd_ABOUT = 0;
inline constexpr PF_Cmd PF_Cmd_GLOBAL_SETUP = 1;
inline constexpr PF_Cmd PF_Cmd_GLOBAL_SETDOWN = 3;
inline constexpr PF_Cmd PF_Cmd_PARAMS_SETUP = 4;
inline constexpr PF_Cmd PF_Cmd_RENDER = 11;
inline constexpr PF_Cmd PF_Cmd_SMART_PRE_RENDER = 23;
inline constexpr PF_Cmd PF_Cmd_SMART_RENDER = 24;

// Parameter types (PF_ParamDef::param_type).
inline constexpr PF_ParamType PF_Param_LAYER = 0;
inline constexpr PF_ParamType PF_Param_ANGLE = 3;
inline constexpr PF_ParamType PF_Param_POINT = 6;
inline constexpr PF_ParamType PF_Param_POPUP = 7;
inline constexpr PF_ParamType PF_Param_FLOAT_SLIDER = 10;
inline constexpr PF_ParamType PF_Param_GROUP_START = 13;
inline constexpr PF_ParamType PF_Param_GROUP_END = 14;

// Pixel formats reported by PF_WorldSuite2::PF_GetPixelFormat: four characters
// read as a little-endian 32-bit number ("argb", "ae16", "ae32" in memory).
inline constexpr PF_PixelFormat PF_PixelFormat_ARGB32 = 0x62677261;
inline constexpr PF_PixelFormat PF_PixelFormat_ARGB64 = 0x36316561;
inline constexpr PF_PixelFormat PF_PixelFormat_ARGB128 = 0x32336561;

// Error codes.
inline constexpr PF_Err PF_Err_NONE = 0;
inline constexpr PF_Err PF_Err_INTERNAL_STRUCT_DAMAGED = 512;
inline constexpr PF_Err PF_Err_BAD_CALLBACK_PARAM = 516;

// Global flag words written at global setup and repeated in the PiPL.
inline constexpr PF_OutFlags PF_OutFlag_DEEP_COLOR_AWARE = 0x02000000;
inline constexpr PF_OutFlags2 PF_OutFlag2_PARAM_GROUP_START_COLLAPSED_FLAG = 0x00000008;
inline constexpr PF_OutFlags2 PF_OutFlag2_SUPPORTS_SMART_RENDER = 0x00000400;
inline constexpr PF_OutFlags2 PF_OutFlag2_FLOAT_COLOR_AWARE = 0x00001000;
inline constexpr PF_OutFlags2 PF_OutFlag2_SUPPORTS_THREADED_RENDERING = 0x08000000;

// Parameter flags and float-slider display flags.
inline constexpr PF_ParamFlags PF_ParamFlag_START_COLLAPSED = 32;
inline constexpr A_short PF_ValueDisplayFlag_PERCENT = 1;

// Suites fetched through SPBasicSuite::AcquireSuite, by name and version.
inline constexpr char kPFANSISuite[] = "PF ANSI Suite";
inline constexpr std::int32_t kPFANSISuiteVersion1 = 1;
inline constexpr char kPFWorldSuite[] = "PF World Suite";
inline constexpr std::int32_t kPFWorldSuiteVersion2 = 2;
inline constexpr char kPFIterate8Suite[] = "PF Iterate8 Suite";
inline constexpr std::int32_t kPFIterate8SuiteVersion2 = 2;
inline constexpr char kPFIterate16Suite[] = "PF iterate16 Suite";
inline constexpr std::int32_t kPFIterate16SuiteVersion2 = 2;
inline constexpr char kPFIterateFloatSuite[] = "PF iterateFloat Suite";
inline constexpr std::int32_t kPFIterateFloatSuiteVersion1 = 1;

// ---------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------

// Rectangle in layer pixels; right and bottom lie one past the last column/row.
struct PF_LRect {
    A_long left;
    A_long top;
    A_long right;
    A_long bottom;
};
using PF_Rect = PF_LRect;
using PF_UnionableRect = PF_LRect;
VELBRIN_PIN_RECORD(PF_LRect, 16, 4);
VELBRIN_PIN_FIELD(PF_LRect, left, 0, 4);
VELBRIN_PIN_FIELD(PF_LRect, top, 4, 4);
VELBRIN_PIN_FIELD(PF_LRect, right, 8, 4);
VELBRIN_PIN_FIELD(PF_LRect, bottom, 12, 4);

struct PF_Point {
    A_long h;
    A_long v;
};
VELBRIN_PIN_RECORD(PF_Point, 8, 4);

// A ratio such as the downsample factor: signed numerator, unsigned denominator.
struct PF_RationalScale {
    A_long num;
    A_u_long den;
};
VELBRIN_PIN_RECORD(PF_RationalScale, 8, 4);
VELBRIN_PIN_FIELD(PF_RationalScale, num, 0, 4);
VELBRIN_PIN_FIELD(PF_RationalScale, den, 4, 4);

// ---------------------------------------------------------------------------
// Pixels: four components in the order alpha, red, green, blue
// ---------------------------------------------------------------------------

// 8 bits per component, full scale 255.
struct PF_Pixel {
    A_u_char alpha;
    A_u_char red;
    A_u_char green;
    A_u_char blue;
};
using PF_Pixel8 = PF_Pixel;
using PF_PixelPtr = PF_Pixel*;
VELBRIN_PIN_RECORD(PF_Pixel, 4, 1);
VELBRIN_PIN_FIELD(PF_Pixel, alpha, 0, 1);
VELBRIN_PIN_FIELD(PF_Pixel, red, 1, 1);
VELBRIN_PIN_FIELD(PF_Pixel, green, 2, 1);
VELBRIN_PIN_FIELD(PF_Pixel, blue, 3, 1);

// 16 bits per component, full scale 32768.
struct PF_Pixel16 {
    A_u_short alpha;
    A_u_short red;
    A_u_short green;
    A_u_short blue;
};
VELBRIN_PIN_RECORD(PF_Pixel16, 8, 2);
VELBRIN_PIN_FIELD(PF_Pixel16, alpha, 0, 2);
VELBRIN_PIN_FIELD(PF_Pixel16, red, 2, 2);
VELBRIN_PIN_FIELD(PF_Pixel16, green, 4, 2);
VELBRIN_PIN_FIELD(PF_Pixel16, blue, 6, 2);

// 32-bit float per component, full scale 1.0.
struct PF_PixelFloat {
    PF_FpShort alpha;
    PF_FpShort red;
    PF_FpShort green;
    PF_FpShort blue;
};
using PF_Pixel32 = PF_PixelFloat;
VELBRIN_PIN_RECORD(PF_PixelFloat, 16, 4);
VELBRIN_PIN_FIELD(PF_PixelFloat, alpha, 0, 4);
VELBRIN_PIN_FIELD(PF_PixelFloat, red, 4, 4);
VELBRIN_PIN_FIELD(PF_PixelFloat, green, 8, 4);
VELBRIN_PIN_FIELD(PF_PixelFloat, blue, 12, 4);

// ---------------------------------------------------------------------------
// Images
// ---------------------------------------------------------------------------

// An image the host owns: input layer, output buffer or checked-out pixels.
// `data` points at the top-left pixel (of the depth the host reports), rows are
// `rowbytes` apart.
struct PF_LayerDef {
    void* reserved0;
    void* reserved1;
    PF_WorldFlags world_flags;
    PF_PixelPtr data;
    A_long rowbytes;
    A_long width;
    A_long height;
    PF_UnionableRect extent_hint;
    void* platform_ref;
    A_long reserved_long1;
    void* reserved_long4;
    PF_RationalScale pix_aspect_ratio;
    void* reserved_long2;
    A_long origin_x;
    A_long origin_y;
    A_long reserved_long3;
    A_u_long dephault;
};
using PF_EffectWorld = PF_LayerDef;
VELBRIN_PIN_RECORD(PF_LayerDef, 120, 8);
VELBRIN_PIN_FIELD(PF_LayerDef, data, 24, 8);
VELBRIN_PIN_FIELD(PF_LayerDef, rowbytes, 32, 4);
VELBRIN_PIN_FIELD(PF_LayerDef, width, 36, 4);
VELBRIN_PIN_FIELD(PF_LayerDef, height, 40, 4);

// ---------------------------------------------------------------------------
// Parameters
// ---------------------------------------------------------------------------

// Point parameter: 16.16 fixed layer pixels (defaults read as percentages).
struct PF_PointDef {
    PF_Fixed x_value;
    PF_Fixed y_value;
    A_char reserved[3];
    PF_Boolean restrict_bounds;
    PF_Fixed x_dephault;
    PF_Fixed y_dephault;
};
VELBRIN_PIN_RECORD(PF_PointDef, 20, 4);

// Floating-point slider parameter.
struct PF_FloatSliderDef {
    PF_FpLong value;
    PF_FpLong phase;
    A_char value_desc[32];
    PF_FpShort valid_min;
    PF_FpShort valid_max;
    PF_FpShort slider_min;
    PF_FpShort slider_max;
    PF_FpShort dephault;
    A_short precision;
    A_short display_flags;
    A_u_long fs_flags;
    PF_FpShort curve_tolerance;
    PF_Boolean useExponent;
    PF_FpShort exponent;
};
VELBRIN_PIN_RECORD(PF_FloatSliderDef, 88, 8);

// Angle parameter: 16.16 fixed degrees.
struct PF_AngleDef {
    PF_Fixed value;
    PF_Fixed dephault;
    PF_Fixed valid_min;
    PF_Fixed valid_max;
};
VELBRIN_PIN_RECORD(PF_AngleDef, 16, 4);

// Popup parameter: 1-based choice; the entries are one "|"-separated string.
struct PF_PopupDef {
    A_long value;
    A_short num_choices;
    A_short dephault;
    union {
        A_long id;
        const A_char* namesptr;
    } u;
};
VELBRIN_PIN_RECORD(PF_PopupDef, 16, 8);

// The type-specific block of a parameter record.
union PF_ParamDefUnion {
    PF_LayerDef ld;
    PF_PointDef td;
    PF_FloatSliderDef fs_d;
    PF_AngleDef ad;
    PF_PopupDef pd;
};
VELBRIN_PIN_RECORD(PF_ParamDefUnion, 120, 8);

// One parameter: declared through inter.add_param at parameter setup, handed
// in (as the array of pointers, PF_ParamList) or checked out at render time.
struct PF_ParamDef {
    union {
        A_long id;
        A_long change_flags;
    } uu;
    PF_ParamUIFlags ui_flags;
    A_short ui_width;
    A_short ui_height;
    PF_ParamType param_type;
    A_char name[32];
    PF_ParamFlags flags;
    A_long unused;
    PF_ParamDefUnion u;
};
using PF_ParamDefPtr = PF_ParamDef*;
using PF_ParamList = PF_ParamDef**;
VELBRIN_PIN_RECORD(PF_ParamDef, 176, 8);
VELBRIN_PIN_FIELD(PF_ParamDef, uu, 0, 4);
static_assert(offsetof(PF_ParamDef, uu) + offsetof(decltype(PF_ParamDef::uu), id) == 0 &&
              sizeof(PF_ParamDef::uu.id) == 4);
VELBRIN_PIN_FIELD(PF_ParamDef, ui_flags, 4, 4);
VELBRIN_PIN_FIELD(PF_ParamDef, ui_width, 8, 2);
VELBRIN_PIN_FIELD(PF_ParamDef, ui_height, 10, 2);
VELBRIN_PIN_FIELD(PF_ParamDef, param_type, 12, 4);
VELBRIN_PIN_FIELD(PF_ParamDef, name, 16, 32);
VELBRIN_PIN_FIELD(PF_ParamDef, flags, 48, 4);
VELBRIN_PIN_FIELD(PF_ParamDef, u, 56, 120);

// Nested fields of u: the block's offset in PF_ParamDef plus the field's in the block.
#define VELBRIN_PIN_PARAM_FIELD(block, Block, field, offset, size)                               \
    static_assert(!VELBRIN_HOST_LAYOUT || (offsetof(PF_ParamDef, u) + offsetof(PF_ParamDefUnion, block) + \
                                                   offsetof(Block, field) == (offset) &&                  \
                                               sizeof(Block::field) == (size)),                           \
                  "PF_ParamDef.u." #block "." #field " offset/size")
static_assert(!VELBRIN_HOST_LAYOUT || (offsetof(PF_ParamDef, u) + offsetof(PF_ParamDefUnion, ld) == 56 &&
                                       sizeof(PF_ParamDefUnion::ld) == 120));
VELBRIN_PIN_PARAM_FIELD(ld, PF_LayerDef, data, 80, 8);
VELBRIN_PIN_PARAM_FIELD(ld, PF_LayerDef, rowbytes, 88, 4);
VELBRIN_PIN_PARAM_FIELD(ld, PF_LayerDef, width, 92, 4);
VELBRIN_PIN_PARAM_FIELD(ld, PF_LayerDef, height, 96, 4);
static_assert(offsetof(PF_ParamDef, u) + offsetof(PF_ParamDefUnion, td) == 56 &&
              sizeof(PF_ParamDefUnion::td) == 20);
VELBRIN_PIN_PARAM_FIELD(td, PF_PointDef, x_value, 56, 4);
VELBRIN_PIN_PARAM_FIELD(td, PF_PointDef, y_value, 60, 4);
VELBRIN_PIN_PARAM_FIELD(td, PF_PointDef, restrict_bounds, 67, 1);
VELBRIN_PIN_PARAM_FIELD(td, PF_PointDef, x_dephault, 68, 4);
VELBRIN_PIN_PARAM_FIELD(td, PF_PointDef, y_dephault, 72, 4);
static_assert(offsetof(PF_ParamDef, u) + offsetof(PF_ParamDefUnion, fs_d) == 56 &&
              sizeof(PF_ParamDefUnion::fs_d) == 88);
VELBRIN_PIN_PARAM_FIELD(fs_d, PF_FloatSliderDef, value, 56, 8);
VELBRIN_PIN_PARAM_FIELD(fs_d, PF_FloatSliderDef, phase, 64, 8);
VELBRIN_PIN_PARAM_FIELD(fs_d, PF_FloatSliderDef, value_desc, 72, 32);
VELBRIN_PIN_PARAM_FIELD(fs_d, PF_FloatSliderDef, valid_min, 104, 4);
VELBRIN_PIN_PARAM_FIELD(fs_d, PF_FloatSliderDef, valid_max, 108, 4);
VELBRIN_PIN_PARAM_FIELD(fs_d, PF_FloatSliderDef, slider_min, 112, 4);
VELBRIN_PIN_PARAM_FIELD(fs_d, PF_FloatSliderDef, slider_max, 116, 4);
VELBRIN_PIN_PARAM_FIELD(fs_d, PF_FloatSliderDef, dephault, 120, 4);
VELBRIN_PIN_PARAM_FIELD(fs_d, PF_FloatSliderDef, precision, 124, 2);
VELBRIN_PIN_PARAM_FIELD(fs_d, PF_FloatSliderDef, display_flags, 126, 2);
VELBRIN_PIN_PARAM_FIELD(fs_d, PF_FloatSliderDef, fs_flags, 128, 4);
VELBRIN_PIN_PARAM_FIELD(fs_d, PF_FloatSliderDef, curve_tolerance, 132, 4);
VELBRIN_PIN_PARAM_FIELD(fs_d, PF_FloatSliderDef, useExponent, 136, 1);
VELBRIN_PIN_PARAM_FIELD(fs_d, PF_FloatSliderDef, exponent, 140, 4);
static_assert(offsetof(PF_ParamDef, u) + offsetof(PF_ParamDefUnion, ad) == 56 &&
              sizeof(PF_ParamDefUnion::ad) == 16);
VELBRIN_PIN_PARAM_FIELD(ad, PF_AngleDef, value, 56, 4);
VELBRIN_PIN_PARAM_FIELD(ad, PF_AngleDef, dephault, 60, 4);
static_assert(!VELBRIN_HOST_LAYOUT || (offsetof(PF_ParamDef, u) + offsetof(PF_ParamDefUnion, pd) == 56 &&
                                       sizeof(PF_ParamDefUnion::pd) == 16));
VELBRIN_PIN_PARAM_FIELD(pd, PF_PopupDef, value, 56, 4);
VELBRIN_PIN_PARAM_FIELD(pd, PF_PopupDef, num_choices, 60, 2);
VELBRIN_PIN_PARAM_FIELD(pd, PF_PopupDef, dephault, 62, 2);
static_assert(!VELBRIN_HOST_LAYOUT || (offsetof(PF_ParamDef, u) + offsetof(PF_ParamDefUnion, pd) + offsetof(PF_PopupDef, u) +
                                               offsetof(decltype(PF_PopupDef::u), namesptr) == 64 &&
                                           sizeof(PF_PopupDef::u.namesptr) == 8),
              "PF_ParamDef.u.pd.u.namesptr offset/size");
#undef VELBRIN_PIN_PARAM_FIELD

// ---------------------------------------------------------------------------
// Input and output records of every command
// ---------------------------------------------------------------------------

// Callbacks of PF_InData::inter; each takes effect_ref first.
using PF_CheckoutParamFunc = PF_Err (*)(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long what_time,
                                        A_long time_step, A_u_long time_scale, PF_ParamDef* param);
using PF_CheckinParamFunc = PF_Err (*)(PF_ProgPtr effect_ref, PF_ParamDef* param);
using PF_AddParamFunc = PF_Err (*)(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_ParamDefPtr def);
VELBRIN_PIN_KINDS(PF_CheckoutParamFunc, "(p,i4,i4,i4,i4,p)->i4");
VELBRIN_PIN_KINDS(PF_CheckinParamFunc, "(p,p)->i4");
VELBRIN_PIN_KINDS(PF_AddParamFunc, "(p,i4,p)->i4");

struct PF_InteractCallbacks {
    PF_CheckoutParamFunc checkout_param;
    PF_CheckinParamFunc checkin_param;
    PF_AddParamFunc add_param;
    void* reserved[19];  // further host callbacks the module never calls
};
VELBRIN_PIN_RECORD(PF_InteractCallbacks, 176, 8);
VELBRIN_PIN_FIELD(PF_InteractCallbacks, checkout_param, 0, 8);
VELBRIN_PIN_FIELD(PF_InteractCallbacks, checkin_param, 8, 8);
VELBRIN_PIN_FIELD(PF_InteractCallbacks, add_param, 16, 8);

struct PF_SpecVersion {
    A_short major;
    A_short minor;
};

// Audio buffer description; the effect has no audio, only the size matters.
struct PF_SoundWorld {
    alignas(8) A_char reserved[32];
};

struct PF_UtilCallbacks;    // the host's utility callbacks, never called
struct SPBasicSuite;

// What the host tells the effect with every command.
struct PF_InData {
    PF_InteractCallbacks inter;
    PF_UtilCallbacks* utils;
    PF_ProgPtr effect_ref;
    PF_Quality quality;
    PF_SpecVersion version;
    A_long serial_num;
    A_long appl_id;
    A_long num_params;
    A_long reserved;
    A_long what_cpu;
    A_long what_fpu;
    A_long current_time;
    A_long time_step;
    A_long total_time;
    A_long local_time_step;
    A_u_long time_scale;
    PF_Field field;
    PF_Fixed shutter_angle;
    A_long width;
    A_long height;
    PF_Rect extent_hint;
    A_long output_origin_x;
    A_long output_origin_y;
    PF_RationalScale downsample_x;
    PF_RationalScale downsample_y;
    PF_RationalScale pixel_aspect_ratio;
    PF_InFlags in_flags;
    PF_Handle global_data;
    PF_Handle sequence_data;
    PF_Handle frame_data;
    A_long start_sampL;
    A_long dur_sampL;
    A_long total_sampL;
    PF_SoundWorld src_snd;
    SPBasicSuite* pica_basicP;
    A_long pre_effect_source_origin_x;
    A_long pre_effect_source_origin_y;
    PF_Fixed shutter_phase;
};
VELBRIN_PIN_RECORD(PF_InData, 408, 8);
VELBRIN_PIN_FIELD(PF_InData, inter, 0, 176);
VELBRIN_PIN_FIELD(PF_InData, effect_ref, 184, 8);
VELBRIN_PIN_FIELD(PF_InData, current_time, 224, 4);
VELBRIN_PIN_FIELD(PF_InData, time_step, 228, 4);
VELBRIN_PIN_FIELD(PF_InData, time_scale, 240, 4);
VELBRIN_PIN_FIELD(PF_InData, width, 252, 4);
VELBRIN_PIN_FIELD(PF_InData, height, 256, 4);
VELBRIN_PIN_FIELD(PF_InData, downsample_x, 284, 8);
VELBRIN_PIN_FIELD(PF_InData, downsample_y, 292, 8);
VELBRIN_PIN_FIELD(PF_InData, pica_basicP, 384, 8);
static_assert(!VELBRIN_HOST_LAYOUT || (offsetof(PF_InData, downsample_x) + offsetof(PF_RationalScale, num) == 284 &&
                                       offsetof(PF_InData, downsample_x) + offsetof(PF_RationalScale, den) == 288 &&
                                       offsetof(PF_InData, downsample_y) + offsetof(PF_RationalScale, num) == 292 &&
                                       offsetof(PF_InData, downsample_y) + offsetof(PF_RationalScale, den) == 296));

// What the effect answers: version and flags at global setup, the parameter
// count at parameter setup, the about text in return_msg.
struct PF_OutData {
    A_u_long my_version;
    A_char name[32];
    PF_Handle global_data;
    A_long num_params;
    PF_Handle sequence_data;
    A_long flat_sdata_size;
    PF_Handle frame_data;
    A_long width;
    A_long height;
    PF_Point origin;
    PF_OutFlags out_flags;
    A_char return_msg[256];
    A_long start_sampL;
    A_long dur_sampL;
    PF_SoundWorld dest_snd;
    PF_OutFlags2 out_flags2;
};
VELBRIN_PIN_RECORD(PF_OutData, 408, 8);
VELBRIN_PIN_FIELD(PF_OutData, my_version, 0, 4);
VELBRIN_PIN_FIELD(PF_OutData, num_params, 48, 4);
VELBRIN_PIN_FIELD(PF_OutData, out_flags, 96, 4);
VELBRIN_PIN_FIELD(PF_OutData, return_msg, 100, 256);
VELBRIN_PIN_FIELD(PF_OutData, out_flags2, 400, 4);

// ---------------------------------------------------------------------------
// Two-phase render: pre-render, then render
// ---------------------------------------------------------------------------

// An area of a layer the host or the effect asks for.
struct PF_RenderRequest {
    PF_LRect rect;
    PF_Field field;
    PF_ChannelMask channel_mask;
    PF_Boolean preserve_rgb_of_zero_alpha;
    A_char unused[3];
    A_long reserved[4];
};
VELBRIN_PIN_RECORD(PF_RenderRequest, 44, 4);
VELBRIN_PIN_FIELD(PF_RenderRequest, rect, 0, 16);
VELBRIN_PIN_FIELD(PF_RenderRequest, field, 16, 4);
VELBRIN_PIN_FIELD(PF_RenderRequest, channel_mask, 20, 4);
VELBRIN_PIN_FIELD(PF_RenderRequest, preserve_rgb_of_zero_alpha, 24, 1);

// What the host reports for a layer checked out during pre-render.
struct PF_CheckoutResult {
    PF_LRect result_rect;
    PF_LRect max_result_rect;
    PF_RationalScale par;
    PF_Boolean solid;
    PF_Boolean reservedB[3];
    A_long ref_width;
    A_long ref_height;
    A_long reserved[6];
};
VELBRIN_PIN_RECORD(PF_CheckoutResult, 76, 4);
VELBRIN_PIN_FIELD(PF_CheckoutResult, result_rect, 0, 16);

struct PF_PreRenderInput {
    PF_RenderRequest output_request;
    A_short bitdepth;
    const void* gpu_data;
    A_long what_gpu;
    A_u_long device_index;
};
VELBRIN_PIN_RECORD(PF_PreRenderInput, 64, 8);
VELBRIN_PIN_FIELD(PF_PreRenderInput, output_request, 0, 44);

// Frees the effect's pre-render data; the host calls it when done with it.
using PF_DeletePreRenderDataFunc = void (*)(void* pre_render_data);
VELBRIN_PIN_KINDS(PF_DeletePreRenderDataFunc, "(p)->v");

struct PF_PreRenderOutput {
    PF_LRect result_rect;
    PF_LRect max_result_rect;
    PF_Boolean solid;
    PF_Boolean reserved;
    PF_RenderOutputFlags flags;
    void* pre_render_data;
    PF_DeletePreRenderDataFunc delete_pre_render_data_func;
};
VELBRIN_PIN_RECORD(PF_PreRenderOutput, 56, 8);
VELBRIN_PIN_FIELD(PF_PreRenderOutput, result_rect, 0, 16);
VELBRIN_PIN_FIELD(PF_PreRenderOutput, max_result_rect, 16, 16);
VELBRIN_PIN_FIELD(PF_PreRenderOutput, solid, 32, 1);
VELBRIN_PIN_FIELD(PF_PreRenderOutput, flags, 34, 2);
VELBRIN_PIN_FIELD(PF_PreRenderOutput, pre_render_data, 40, 8);
VELBRIN_PIN_FIELD(PF_PreRenderOutput, delete_pre_render_data_func, 48, 8);

using PF_CheckoutLayerFunc = PF_Err (*)(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long checkout_idL,
                                        const PF_RenderRequest* req, A_long what_time, A_long time_step,
                                        A_u_long time_scale, PF_CheckoutResult* checkout_result);
VELBRIN_PIN_KINDS(PF_CheckoutLayerFunc, "(p,i4,i4,p,i4,i4,i4,p)->i4");

struct PF_PreRenderCallbacks {
    PF_CheckoutLayerFunc checkout_layer;
    void* reserved;  // a further host callback the module never calls
};
VELBRIN_PIN_RECORD(PF_PreRenderCallbacks, 16, 8);
VELBRIN_PIN_FIELD(PF_PreRenderCallbacks, checkout_layer, 0, 8);

// The extra argument of PF_Cmd_SMART_PRE_RENDER.
struct PF_PreRenderExtra {
    PF_PreRenderInput* input;
    PF_PreRenderOutput* output;
    PF_PreRenderCallbacks* cb;
};
VELBRIN_PIN_RECORD(PF_PreRenderExtra, 24, 8);
VELBRIN_PIN_FIELD(PF_PreRenderExtra, input, 0, 8);
VELBRIN_PIN_FIELD(PF_PreRenderExtra, output, 8, 8);
VELBRIN_PIN_FIELD(PF_PreRenderExtra, cb, 16, 8);

struct PF_SmartRenderInput {
    PF_RenderRequest output_request;
    A_short bitdepth;
    void* pre_render_data;
    const void* gpu_data;
    A_long what_gpu;
    A_u_long device_index;
};
VELBRIN_PIN_RECORD(PF_SmartRenderInput, 72, 8);
VELBRIN_PIN_FIELD(PF_SmartRenderInput, output_request, 0, 44);
VELBRIN_PIN_FIELD(PF_SmartRenderInput, pre_render_data, 48, 8);

using PF_CheckoutLayerPixelsFunc = PF_Err (*)(PF_ProgPtr effect_ref, A_long checkout_idL,
                                              PF_EffectWorld** pixels);
using PF_CheckinLayerPixelsFunc = PF_Err (*)(PF_ProgPtr effect_ref, A_long checkout_idL);
using PF_CheckoutOutputFunc = PF_Err (*)(PF_ProgPtr effect_ref, PF_EffectWorld** output);
VELBRIN_PIN_KINDS(PF_CheckoutLayerPixelsFunc, "(p,i4,p)->i4");
VELBRIN_PIN_KINDS(PF_CheckinLayerPixelsFunc, "(p,i4)->i4");
VELBRIN_PIN_KINDS(PF_CheckoutOutputFunc, "(p,p)->i4");

struct PF_SmartRenderCallbacks {
    PF_CheckoutLayerPixelsFunc checkout_layer_pixels;
    PF_CheckinLayerPixelsFunc checkin_layer_pixels;
    PF_CheckoutOutputFunc checkout_output;
};
VELBRIN_PIN_RECORD(PF_SmartRenderCallbacks, 24, 8);
VELBRIN_PIN_FIELD(PF_SmartRenderCallbacks, checkout_layer_pixels, 0, 8);
VELBRIN_PIN_FIELD(PF_SmartRenderCallbacks, checkin_layer_pixels, 8, 8);
VELBRIN_PIN_FIELD(PF_SmartRenderCallbacks, checkout_output, 16, 8);

// The extra argument of PF_Cmd_SMART_RENDER.
struct PF_SmartRenderExtra {
    PF_SmartRenderInput* input;
    PF_SmartRenderCallbacks* cb;
};
VELBRIN_PIN_RECORD(PF_SmartRenderExtra, 16, 8);
VELBRIN_PIN_FIELD(PF_SmartRenderExtra, input, 0, 8);
VELBRIN_PIN_FIELD(PF_SmartRenderExtra, cb, 8, 8);

// ---------------------------------------------------------------------------
// Suites: function tables fetched by name and version
// ---------------------------------------------------------------------------

// The host's basic suite (PF_InData::pica_basicP): hands out the other suites.
struct SPBasicSuite {
    SPErr (*AcquireSuite)(const char* name, std::int32_t version, const void** suite);
    SPErr (*ReleaseSuite)(const char* name, std::int32_t version);
    void* reserved[5];  // block allocation and comparison, never called
};
VELBRIN_PIN_RECORD(SPBasicSuite, 56, 8);
VELBRIN_PIN_FIELD(SPBasicSuite, AcquireSuite, 0, 8);
VELBRIN_PIN_FIELD(SPBasicSuite, ReleaseSuite, 8, 8);
VELBRIN_PIN_KINDS(decltype(SPBasicSuite::AcquireSuite), "(p,i4,p)->i4");
VELBRIN_PIN_KINDS(decltype(SPBasicSuite::ReleaseSuite), "(p,i4)->i4");

// "PF ANSI Suite" version 1: the host's C library; the effect uses sprintf.
struct PF_ANSICallbacksSuite1 {
    void* reserved_math[15];  // atan to tan, never called
    A_long (*sprintf)(A_char* buffer, const A_char* format, ...);
    void* reserved_after[3];  // strcpy, asin, acos, never called
};
VELBRIN_PIN_RECORD(PF_ANSICallbacksSuite1, 152, 8);
VELBRIN_PIN_FIELD(PF_ANSICallbacksSuite1, sprintf, 120, 8);
VELBRIN_PIN_KINDS(decltype(PF_ANSICallbacksSuite1::sprintf), "(p,p,...)->i4");

// "PF World Suite" version 2: tells the pixel format of an image.
struct PF_WorldSuite2 {
    void* reserved[2];  // world creation and disposal, never called
    PF_Err (*PF_GetPixelFormat)(const PF_EffectWorld* world, PF_PixelFormat* pixel_format);
};
VELBRIN_PIN_RECORD(PF_WorldSuite2, 24, 8);
VELBRIN_PIN_FIELD(PF_WorldSuite2, PF_GetPixelFormat, 16, 8);
VELBRIN_PIN_KINDS(decltype(PF_WorldSuite2::PF_GetPixelFormat), "(p,p)->i4");

// Per-pixel functions the iterate suites call, one per depth: the reference
// value, the pixel's column and row, the source pixel and the destination pixel.
using PF_IteratePixel8Func = PF_Err (*)(void* refcon, A_long x, A_long y, PF_Pixel* in, PF_Pixel* out);
using PF_IteratePixel16Func = PF_Err (*)(void* refcon, A_long x, A_long y, PF_Pixel16* in,
                                         PF_Pixel16* out);
using PF_IteratePixelFloatFunc = PF_Err (*)(void* refcon, A_long x, A_long y, PF_PixelFloat* in,
                                            PF_PixelFloat* out);

// iterate: run pix_fn over every pixel of dst (area null) or of area.
template <class PixelFunc>
using PF_IterateFunc = PF_Err (*)(PF_InData* in_data, A_long progress_base, A_long progress_final,
                                  PF_EffectWorld* src, const PF_Rect* area, void* refcon,
                                  PixelFunc pix_fn, PF_EffectWorld* dst);
VELBRIN_PIN_KINDS(PF_IterateFunc<PF_IteratePixel8Func>, "(p,i4,i4,p,p,p,fn(p,i4,i4,p,p)->i4,p)->i4");
VELBRIN_PIN_KINDS(PF_IterateFunc<PF_IteratePixel16Func>, "(p,i4,i4,p,p,p,fn(p,i4,i4,p,p)->i4,p)->i4");
VELBRIN_PIN_KINDS(PF_IterateFunc<PF_IteratePixelFloatFunc>, "(p,i4,i4,p,p,p,fn(p,i4,i4,p,p)->i4,p)->i4");

// "PF Iterate8 Suite" version 2.
struct PF_Iterate8Suite2 {
    PF_IterateFunc<PF_IteratePixel8Func> iterate;
    void* reserved[4];  // origin, lookup-table and generic variants, never called
};
VELBRIN_PIN_RECORD(PF_Iterate8Suite2, 40, 8);
VELBRIN_PIN_FIELD(PF_Iterate8Suite2, iterate, 0, 8);

// "PF iterate16 Suite" version 2.
struct PF_Iterate16Suite2 {
    PF_IterateFunc<PF_IteratePixel16Func> iterate;
    void* reserved[2];  // origin variants, never called
};
VELBRIN_PIN_RECORD(PF_Iterate16Suite2, 24, 8);
VELBRIN_PIN_FIELD(PF_Iterate16Suite2, iterate, 0, 8);

// "PF iterateFloat Suite" version 1.
struct PF_IterateFloatSuite1 {
    PF_IterateFunc<PF_IteratePixelFloatFunc> iterate;
    void* reserved[2];  // origin variants, never called
};
VELBRIN_PIN_RECORD(PF_IterateFloatSuite1, 24, 8);
VELBRIN_PIN_FIELD(PF_IterateFloatSuite1, iterate, 0, 8);

// ---------------------------------------------------------------------------
// Entry points
// ---------------------------------------------------------------------------

// Marks the module's two exported entry points. On Windows the export table
// (names and ordinals) comes from the module's .def file; elsewhere the module
// is built with hidden visibility and this makes the entry points visible.
#if defined(_WIN32)
#define VELBRIN_EXPORT
#else
#define VELBRIN_EXPORT __attribute__((visibility("default")))
#endif

// The host's registration callback, handed to PluginDataEntryFunction2: the
// opaque pointer, display name, match name, category, entry point name, kind,
// API major and minor version, reserved information, support URL.
using PF_PluginDataCB2 = PF_Err (*)(PF_PluginDataPtr inPtr, const A_u_char* inNameZ,
                                    const A_u_char* inMatchNameZ, const A_u_char* inCategoryZ,
                                    const A_u_char* inEntryPointNameZ, A_long inType,
                                    A_long inApiVersionMajor, A_long inApiVersionMinor,
                                    A_long inReservedInfo, const A_u_char* inSupportURLZ);
VELBRIN_PIN_KINDS(PF_PluginDataCB2, "(p,p,p,p,p,i4,i4,i4,i4,p)->i4");

// Export ordinal 2: reports the effect's identity through the callback.
using PluginDataEntryFunction2Func = PF_Err (*)(PF_PluginDataPtr inPtr, PF_PluginDataCB2 inPluginDataCallBackPtr,
                                                SPBasicSuite* inSPBasicSuitePtr, const char* inHostName,
                                                const char* inHostVersion);

// Export ordinal 1: every command the host sends.
using EffectMainFunc = PF_Err (*)(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                                  PF_LayerDef* output, void* extra);

#undef VELBRIN_PIN_RECORD
#undef VELBRIN_PIN_FIELD
#undef VELBRIN_PIN_KINDS
