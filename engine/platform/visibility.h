#pragma once

#include "engine/scene/world_module.h"

namespace eng {

class World;

// Whether the game is in front of its player, as the social platform hears it: the window (or
// page) shown and no pause held. Both the window's visibility and a pause reach the platform's
// visibility callback, and so the clock, by this one path: a pause stops the game exactly as a
// hidden page does, and a page shown again does not end a pause. Only changes of the combined
// value are reported. Get it with world.Module<Visibility>().
class Visibility : public WorldModule {
 public:
  explicit Visibility(World& world) : world_(&world) {}

  void SetWindowShown(bool shown);
  void SetPaused(bool paused);

  bool IsWindowShown() const { return isWindowShown_; }
  bool IsPaused() const { return isPaused_; }
  bool IsShown() const { return isWindowShown_ && !isPaused_; }

  // A scene loaded after a pause starts unpaused.
  void SceneUnloaded() override { SetPaused(false); }

 private:
  void Update(bool wasShown);

  World* world_;
  bool isWindowShown_ = true;
  bool isPaused_ = false;
};

}  // namespace eng
