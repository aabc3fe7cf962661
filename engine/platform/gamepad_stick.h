#pragma once

#include "engine/core/vec2.h"

namespace eng {

// A gamepad's left stick. Sticks rarely rest at exactly zero, so a radial dead zone drops small
// readings, and the rest of the travel is rescaled to run from 0 at the dead zone's edge to 1 at
// full tilt: the value grows smoothly instead of jumping when the stick leaves the dead zone.
class GamepadStick {
 public:
  static constexpr float kDefaultDeadZone = 0.2f;

  explicit GamepadStick(float deadZone = kDefaultDeadZone) { SetDeadZone(deadZone); }

  // Clamped to [0, 0.95] so full tilt always reads as full.
  void SetDeadZone(float deadZone);
  float DeadZone() const { return deadZone_; }

  // The device's reading, each component in [-1, 1], x right and y up. Backends whose device
  // reports y downward flip it before calling.
  void SetReading(Vec2 reading) {
    reading_ = reading;
    isConnected_ = true;
  }
  void Disconnect() {
    reading_ = {};
    isConnected_ = false;
  }
  bool IsConnected() const { return isConnected_; }

  // Length at most 1; zero within the dead zone or when no pad is connected.
  Vec2 Value() const;

 private:
  float deadZone_ = kDefaultDeadZone;
  Vec2 reading_;
  bool isConnected_ = false;
};

}  // namespace eng
