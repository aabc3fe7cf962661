#pragma once

#include <optional>

#include "engine/core/vec2.h"

namespace eng {

// An axis-aligned rectangle in window pixels, min inclusive and max exclusive.
struct ScreenRect {
  Vec2 min;
  Vec2 max;

  constexpr bool Contains(Vec2 point) const {
    return point.x >= min.x && point.y >= min.y && point.x < max.x && point.y < max.y;
  }
};

struct JoystickSettings {
  // Distance from the centre, in pixels, at which the stick is pushed all the way.
  float radiusPixels = 150.0f;
  // Offsets up to this many pixels read as a centred stick, so a resting thumb does not steer.
  float deadZonePixels = 12.0f;
  // Where a press may start a drag (the lower half of the screen, say); anywhere when empty.
  std::optional<ScreenRect> region;
};

// A joystick drawn where the pointer or finger went down: the press sets the centre, and the
// drag's offset from it, divided by the radius and clamped to length 1, is the value.
//
// Positions are window pixels with y growing downward, as pointer and touch events report them;
// the value has y growing upward, so dragging towards the top of the screen pushes "Vertical"
// positive. Only the first pointer that went down steers; others are ignored until it lifts
// (a second finger tapping a button does not move the player). The offset is not rescaled past
// the dead zone: just outside it the value's length is deadZone / radius.
class TouchJoystick {
 public:
  explicit TouchJoystick(JoystickSettings settings = {});

  // Settings take effect at once, also mid-drag (a resized window rescales the radius).
  void SetSettings(JoystickSettings settings);
  const JoystickSettings& Settings() const { return settings_; }

  // True when this press now steers. Ignored while another pointer steers, or outside the region.
  bool PointerDown(int pointerId, Vec2 position);
  void PointerMove(int pointerId, Vec2 position);
  // Lifting or cancelling the steering pointer centres the stick; other pointers change nothing.
  void PointerUp(int pointerId);
  // For focus loss and cancelled touches: a lift that will never be reported.
  void Release() { steeringPointer_.reset(); }
  // The window's pixels were rescaled by `factor` (a page drawing at another pixel ratio): the
  // held centre and pointer follow, so the stick keeps its value under the same finger.
  void Rescale(Vec2 factor);

  bool IsHeld() const { return steeringPointer_.has_value(); }
  // Where the drag began, for drawing the base. Meaningful while held.
  Vec2 Centre() const { return centre_; }
  // The knob: the pointer's position, kept within the radius of the centre; the centre when not
  // held.
  Vec2 Knob() const;
  // x right, y up, length at most 1; zero when not held or within the dead zone.
  Vec2 Value() const;

 private:
  Vec2 Offset() const { return IsHeld() ? pointer_ - centre_ : Vec2{}; }

  JoystickSettings settings_;
  std::optional<int> steeringPointer_;
  Vec2 centre_;
  Vec2 pointer_;
};

}  // namespace eng
