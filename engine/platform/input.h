#pragma once

#include <string_view>
#include <vector>

#include "engine/core/vec2.h"
#include "engine/platform/gamepad_stick.h"
#include "engine/platform/keyboard_axes.h"
#include "engine/platform/scripted_axes.h"
#include "engine/platform/touch_joystick.h"
#include "engine/scene/world_module.h"

namespace eng {

class Log;
class Time;

// The named axes the game reads: "Horizontal" and "Vertical", each from -1 to 1 and 0 when
// centred. Reach it as world.Module<Input>().
//
// Four sources feed it; the platform backend writes the keyboard, joystick and gamepad from its
// events, a headless run or a test writes the script. Per axis, the source with the largest
// magnitude wins, so a key held while the stick is pushed the other way gives whichever is
// stronger; on a tie the earlier of script, joystick, gamepad, keyboard wins. The axes are
// combined whenever they are read, so a value is never a frame old.
class Input : public WorldModule {
 public:
  static constexpr std::string_view kHorizontal = "Horizontal";
  static constexpr std::string_view kVertical = "Vertical";

  explicit Input(World& world);

  // 0 for a name that is no axis; the first read of each such name logs one warning, since it
  // is a typo in content or code that would otherwise just leave the player standing.
  float GetAxis(std::string_view name) const;
  // (GetAxis(first), GetAxis(second)), with the sources combined once for both.
  Vec2 GetAxes(std::string_view first, std::string_view second) const;
  // (Horizontal, Vertical).
  Vec2 Axes() const;

  KeyboardAxes& Keyboard() { return keyboard_; }
  TouchJoystick& Joystick() { return joystick_; }
  const TouchJoystick& Joystick() const { return joystick_; }
  GamepadStick& Gamepad() { return gamepad_; }
  ScriptedAxes& Scripted() { return scripted_; }

  // Per-frame values for the frames after the current one: values[0] is read in the next frame.
  void QueueScriptedFrames(std::vector<Vec2> values);

  // For focus loss: keys and fingers lifted elsewhere never report their lift here.
  void ReleaseAll();

 private:
  const Time* time_;
  Log* log_;
  KeyboardAxes keyboard_;
  TouchJoystick joystick_;
  GamepadStick gamepad_;
  ScriptedAxes scripted_;
};

}  // namespace eng
