#pragma once

#include <cstdint>
#include <deque>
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

// How well the autopilot plays. The defaults are the practised player the runner has always
// steered with; a weaker player sees late, wobbles and notices walls only when close.
struct AutopilotSkill {
  // The stick follows the decision made this many seconds of game time ago.
  float reactionSeconds = 0.0f;
  // The stick's direction wanders by up to this many degrees either way, redrawn every
  // quarter second, so the player's shots stray as its running does.
  float steeringNoiseDegrees = 0.0f;
  // How far ahead, in metres, a wall or boundary zone is seen in time to swerve.
  float lookAheadMetres = 3.0f;
  // Runs at where the target will be this many seconds from now, judged from how it moved
  // in the last frame, rather than at where it is.
  float leadSeconds = 0.0f;
};

// A joystick for the player's character that plays like a person would: it runs at the nearest
// living bot, swerves past walls and boundary zones, and keeps moving, so its shots go where it
// runs. It only reads the scene (positions, whether fighters are dead, what a look-ahead ray
// sees) and never changes it; its own random source keeps the game's draws untouched.
class Autopilot {
 public:
  explicit Autopilot(std::uint64_t seed, const AutopilotSkill& skill = {})
      : random_(seed), skill_(skill), noiseRandom_(seed ^ 0x6a09e667f3bcc908ULL) {}

  // The stick for this frame: (Horizontal, Vertical), each in [-1, 1].
  eng::Vec2 Steer(eng::World& world);

 private:
  // The match's fighters, looked up once per scene load: bots are never added or removed
  // during a match, so the look-up need not walk the scene every frame.
  void RefreshFighters(eng::World& world);
  eng::Vec3 AvoidObstacles(eng::World& world, const eng::Vec3& from, eng::Vec3 direction);
  bool IsBlocked(eng::World& world, const eng::Vec3& from, const eng::Vec3& direction) const;
  void WatchForBeingStuck(const eng::Vec3& position, float deltaTime);
  // The decision as a player of this skill carries it out: wobbled, and late.
  eng::Vec2 AsPlayed(eng::Vec2 stick, double now, float deltaTime);
  eng::Vec3 AimPoint(const Enemy& target, float deltaTime);
  // Where to run for a target that has stayed out of reach above: up the ramp that ends
  // nearest to it. False when the arena has no ramp.
  bool ClimbTowards(const eng::Vec3& target, const eng::Vec3& from, eng::Vec3& direction) const;

  // A sloped floor piece: where it meets the floor, where it ends on top, and how far it
  // reaches to each side of its middle line.
  struct Ramp {
    eng::Vec3 foot;
    eng::Vec3 top;
    eng::Vec3 side;  // flat, unit length
    float halfWidth = 0.0f;
  };

  struct Decision {
    double time = 0.0;
    eng::Vec2 stick;
  };

  std::uint64_t fightersOfLoad_ = 0;
  eng::GameObject* playerObject_ = nullptr;
  const IPlayer* player_ = nullptr;
  std::vector<const Enemy*> bots_;
  std::vector<Ramp> ramps_;
  float perchedSeconds_ = 0.0f;
  // Escapes from one rider in a row: each turns further, for when the way back is walled.
  int riderEscapes_ = 0;
  eng::Random random_;
  eng::Vec3 lastPosition_;
  float stuckSeconds_ = 0.0f;
  float escapeSeconds_ = 0.0f;
  eng::Vec3 escapeDirection_;
  int preferredSide_ = 1;
  AutopilotSkill skill_;
  // A source of its own, so the default skill's draws, and with them every digest, stay as
  // they were.
  eng::Random noiseRandom_;
  float noiseDegrees_ = 0.0f;
  float noiseSeconds_ = 0.0f;
  std::deque<Decision> pending_;
  const Enemy* lastTarget_ = nullptr;
  eng::Vec3 lastTargetPosition_;
};

}  // namespace gunrush
