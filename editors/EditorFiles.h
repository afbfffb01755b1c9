// The effect descriptions of the video editors on MLT, written from the
// editors' control table.
#pragma once

#include <ostream>
#include <string>

namespace velbrin::editors {

// Kdenlive's effect file (kdenlive/effects/rq_velbrin.xml).
void WriteKdenliveEffect(std::ostream& out);

// Shotcut's filter description (qml/filters/rq_velbrin/meta.qml).
void WriteShotcutMeta(std::ostream& out);

// Shotcut's panel (ui.qml): `panel` with its placeholders @SLIDERS@ and
// @CHOICES@ replaced by the controls as JavaScript arrays and
// @REFERENCE_WIDTH@ by the parameter's name.
std::string ShotcutPanel(std::string panel);

}  // namespace velbrin::editors
