#pragma once

#include "engine/core/color.h"
#include "engine/core/vec2.h"
#include "engine/gfx/quad_batch.h"
#include "engine/gfx/texture_2d.h"
#include "engine/platform/touch_joystick.h"

namespace eng::gl {

// The on-screen joystick, drawn where it is held: a ring around the point where the press began
// and a knob under the finger. Both are cut from one small texture made at start-up, so the
// overlay is one run of the screen's quad batch.
class JoystickOverlay {
 public:
  static constexpr Color kRingColor{1.0f, 1.0f, 1.0f, 0.55f};
  static constexpr Color kKnobColor{1.0f, 1.0f, 1.0f, 0.8f};
  // The knob's radius as a share of the ring's.
  static constexpr float kKnobShare = 0.42f;

  // Needs a current GL context.
  JoystickOverlay();

  // Queues the ring and knob while the joystick is held; nothing otherwise. Joystick positions
  // are window pixels with y down, in a window `screenHeight` pixels high.
  void Add(const TouchJoystick& joystick, float screenHeight, QuadBatch& batch) const;

 private:
  Texture2D texture_;
};

}  // namespace eng::gl
