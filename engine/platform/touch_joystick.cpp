/*
 * Follows one pointer from press to lift and works out the knob and the value on demand from the
 * offset between the press point and the latest position. The stored pointer id doubles as the
 * held state: clearing it makes the offset zero, so old positions need no reset.
 */
#include "engine/platform/touch_joystick.h"

#include <algorithm>

namespace eng {
namespace {

// A zero radius would divide by zero; one pixel keeps the stick defined however it is set up.
constexpr float kMinRadiusPixels = 1.0f;

}  // namespace

TouchJoystick::TouchJoystick(JoystickSettings settings) { SetSettings(settings); }

void TouchJoystick::SetSettings(JoystickSettings settings) {
  settings.radiusPixels = std::max(settings.radiusPixels, kMinRadiusPixels);
  // The radius is raised first because it is the upper bound here: radius 0 with dead zone 12 ends
  // as 1 and 1.
  settings.deadZonePixels = std::clamp(settings.deadZonePixels, 0.0f, settings.radiusPixels);
  settings_ = settings;
}

bool TouchJoystick::PointerDown(int pointerId, Vec2 position) {
  if (IsHeld()) return false;
  if (settings_.region && !settings_.region->Contains(position)) return false;
  steeringPointer_ = pointerId;
  centre_ = position;
  pointer_ = position;
  return true;
}

void TouchJoystick::PointerMove(int pointerId, Vec2 position) {
  if (steeringPointer_ == pointerId) pointer_ = position;
}

void TouchJoystick::PointerUp(int pointerId) {
  if (steeringPointer_ == pointerId) steeringPointer_.reset();
}

void TouchJoystick::Rescale(Vec2 factor) {
  centre_ = {centre_.x * factor.x, centre_.y * factor.y};
  pointer_ = {pointer_.x * factor.x, pointer_.y * factor.y};
}

Vec2 TouchJoystick::Knob() const {
  return centre_ + Offset().ClampedLength(settings_.radiusPixels);
}

Vec2 TouchJoystick::Value() const {
  const Vec2 offset = Offset();
  if (offset.Length() <= settings_.deadZonePixels) return {};
  // With radius 150, a drag of 75 right and 30 down gives (0.5, 0.2), returned as (0.5, -0.2).
  const Vec2 screenValue = (offset / settings_.radiusPixels).ClampedLength(1.0f);
  return {screenValue.x, -screenValue.y};
}

}  // namespace eng
