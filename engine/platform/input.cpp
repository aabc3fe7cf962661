/*
 * Combines script, joystick, gamepad and keyboard into two axis values each time they are read.
 * Named reads go through Axes, which picks the strongest source for each axis separately, so x and
 * y can come from different devices. The script is looked up by the world's frame count, the same
 * count QueueScriptedFrames uses to place its values.
 */
#include "engine/platform/input.h"

#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

#include "engine/scene/world.h"

namespace eng {
namespace {

// Largest magnitude wins; strict comparison keeps the earlier source on a tie.
float Strongest(std::initializer_list<float> values) {
  float strongest = 0.0f;
  for (const float value : values) {
    // For 0.5 then -0.8 the result is -0.8: magnitudes are compared, but the signed value is kept.
    if (std::fabs(value) > std::fabs(strongest)) strongest = value;
  }
  return strongest;
}

}  // namespace

// Keeps pointers to the world's time and log, so the world must outlive this object.
Input::Input(World& world) : time_(&world.GetTime()), log_(&world.GetLog()) {}

Vec2 Input::Axes() const {
  const Vec2 script = scripted_.IsActive() ? scripted_.ValueAt(time_->FrameCount()) : Vec2{};
  const Vec2 stick = joystick_.Value();
  const Vec2 pad = gamepad_.Value();
  const Vec2 keys = keyboard_.Axes();
  return {Strongest({script.x, stick.x, pad.x, keys.x}),
          Strongest({script.y, stick.y, pad.y, keys.y})};
}

float Input::GetAxis(std::string_view name) const {
  if (name == kHorizontal) return Axes().x;
  if (name == kVertical) return Axes().y;
  const std::string quoted = "\"" + std::string(name) + "\"";
  log_->WarningOnce("input axis " + quoted, "no input axis named " + quoted + "; it reads 0");
  return 0.0f;
}

Vec2 Input::GetAxes(std::string_view first, std::string_view second) const {
  const auto known = [](std::string_view name) { return name == kHorizontal || name == kVertical; };
  // An unknown name takes the single read, which warns about it.
  if (!known(first) || !known(second)) return {GetAxis(first), GetAxis(second)};
  const Vec2 axes = Axes();
  return {first == kHorizontal ? axes.x : axes.y, second == kHorizontal ? axes.x : axes.y};
}

void Input::QueueScriptedFrames(std::vector<Vec2> values) {
  scripted_.SetFrames(std::move(values), time_->FrameCount() + 1);
}

// The gamepad is left alone: it holds its last reading until SetReading or Disconnect.
void Input::ReleaseAll() {
  keyboard_.ReleaseAll();
  joystick_.Release();
}

}  // namespace eng
