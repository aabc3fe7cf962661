#pragma once

#include <bitset>

#include "engine/core/vec2.h"
#include "engine/platform/key.h"

namespace eng {

// The held keys and the axes they give: arrows and WASD. Each axis is -1, 0 or 1 at once, with
// no ramp up or down: the player's movement only uses the direction, and an instant response
// matches the touch joystick. Opposite keys held together cancel to 0; a diagonal gives (±1, ±1),
// not a unit vector.
class KeyboardAxes {
 public:
  // Repeated downs of a held key (auto-repeat) change nothing.
  void KeyDown(Key key) { SetHeld(key, true); }
  void KeyUp(Key key) { SetHeld(key, false); }
  // For focus loss: a key released while another window has focus never reports its up.
  void ReleaseAll() { held_.reset(); }

  bool IsDown(Key key) const;
  // x: right positive; y: up positive.
  Vec2 Axes() const;

 private:
  void SetHeld(Key key, bool held);

  std::bitset<kKeyCount> held_;
};

}  // namespace eng
