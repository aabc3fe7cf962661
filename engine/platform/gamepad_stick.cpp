/*
 * Turns the raw stick reading into a steering vector with a radial dead zone.
 */
#include "engine/platform/gamepad_stick.h"

#include <algorithm>

namespace eng {
namespace {

constexpr float kMaxDeadZone = 0.95f;

}  // namespace

void GamepadStick::SetDeadZone(float deadZone) {
  deadZone_ = std::clamp(deadZone, 0.0f, kMaxDeadZone);
}

Vec2 GamepadStick::Value() const {
  const float length = reading_.Length();
  if (!isConnected_ || length <= deadZone_) return {};
  // With a dead zone of 0.2, a length of 0.6 gives 0.4 / 0.8 = 0.5; a diagonal longer than 1 is
  // capped.
  const float scaled = std::min(1.0f, (length - deadZone_) / (1.0f - deadZone_));
  return reading_ * (scaled / length);
}

}  // namespace eng
