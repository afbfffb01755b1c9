// Who the plug-in is, as every OpenFX host lists it.
#pragma once

namespace velbrin::ofx {

inline constexpr const char* kPluginIdentifier = "net.rqvisual.Velbrin";
inline constexpr unsigned int kVersionMajor = 1;
inline constexpr unsigned int kVersionMinor = 0;
inline constexpr const char* kPluginLabel = "RQ Velbrin";
inline constexpr const char* kPluginGrouping = "rqvisual.net";
inline constexpr const char* kPluginDescription = "Red, green and blue moved, scaled and turned apart.";

// Parameter and group names (script names), as a host's scripts see them.
inline constexpr const char* kParamAnchor = "anchor";
inline constexpr const char* kParamDistance = "distance";
inline constexpr const char* kParamDirection = "direction";
inline constexpr const char* kParamScale = "scale";
inline constexpr const char* kParamRotation = "rotation";
inline constexpr const char* kParamWeightRed = "weightRed";
inline constexpr const char* kParamWeightGreen = "weightGreen";
inline constexpr const char* kParamWeightBlue = "weightBlue";
inline constexpr const char* kParamHueShift = "hueShift";
inline constexpr const char* kParamBlendMethod = "blendMethod";
inline constexpr const char* kParamTiling = "tiling";
inline constexpr const char* kGroupTransform = "transform";
inline constexpr const char* kGroupWeight = "weight";

// The anchor's canonical default where the host refuses normalised defaults:
// the centre of the bottom-left pixel, where such hosts put (0.5, 0.5).
// Instance creation moves an anchor still there to the project's centre.
inline constexpr double kAnchorUnsetDefault = 0.5;

}  // namespace velbrin::ofx
