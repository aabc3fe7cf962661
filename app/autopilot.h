#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/vec2.h"
#include "engine/core/vec3.h"

namespace eng {
class GameObject;
class World;
}  // namespace eng

namespace gunrush {

class Enemy;
class IPlayer;

// A joystick for the player's character that plays like a person would: it runs at the nearest
// living bot, swerves past walls and boundary zones, and keeps moving, so its shots go where it
// runs. It only reads the scene (positions, whether fighters are dead, what a look-ahead ray
// sees) and never changes it; its own random source keeps the game's draws untouched.
class Autopilot {
 public:
  explicit Autopilot(std::uint64_t seed) : random_(seed) {}

  // The stick for this frame: (Horizontal, Vertical), each in [-1, 1].
  eng::Vec2 Steer(eng::World& world);

 private:
  // The match's fighters, looked up once per scene load: bots are never added or removed
  // during a match, so the look-up need not walk the scene every frame.
  void RefreshFighters(eng::World& world);
  eng::Vec3 AvoidObstacles(eng::World& world, const eng::Vec3& from, eng::Vec3 direction);
  bool IsBlocked(eng::World& world, const eng::Vec3& from, const eng::Vec3& direction) const;
  void WatchForBeingStuck(const eng::Vec3& position, float deltaTime);

  std::uint64_t fightersOfLoad_ = 0;
  eng::GameObject* playerObject_ = nullptr;
  const IPlayer* player_ = nullptr;
  std::vector<const Enemy*> bots_;
  eng::Random random_;
  eng::Vec3 lastPosition_;
  float stuckSeconds_ = 0.0f;
  float escapeSeconds_ = 0.0f;
  eng::Vec3 escapeDirection_;
  int preferredSide_ = 1;
};

}  // namespace gunrush
