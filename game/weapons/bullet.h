#pragma once

#include <string_view>

#include "engine/core/vec3.h"
#include "engine/scene/component.h"
#include "engine/scene/life_token.h"

namespace gunrush {

class IPlayer;

// The projectile of the four bullet guns: flies straight along its forward axis at `speed`, ends
// with a smoke puff once it is farther than `range` from where it started, and on contact decides
// by the struck collider's tag whether the fighter behind it takes `damage`.
//
// Friendly fire: a fighter's own bullets never hurt it; a bot's bullet spares a body tagged
// "Player" while that bot chases somebody else. A contact that is not ignored ends the flight: the
// bullet drops under gravity (after "Enemy", "Player" and "Untagged" bodies) and is removed 2 s
// later; further fighters it falls on are hurt too. An ignored contact leaves the flight as it
// was, range check included.
//
// The gun writes the four public fields before the start step.
class Bullet : public eng::ComponentOf<Bullet> {
 public:
  static constexpr std::string_view kEnemyTag = "Enemy";
  static constexpr std::string_view kPlayerTag = "Player";
  static constexpr float kRemovalDelay = 2.0f;

  // The fighter that fired it, credited with every hit; it outlives its bullets.
  IPlayer* owner = nullptr;
  // World units from the start position.
  float range = 0.0f;
  // Units per second.
  float speed = 0.0f;
  int damage = 0;

  // A solid collider of another body started touching this bullet's. Runs during the physics
  // step; damage is dealt at once, the removal falls due 2 s later.
  void OnContactEnter(const eng::Contact& contact) override;

 protected:
  // Start step: records the spawn position, after the gun has written the public fields.
  void OnStart() override;
  // Frame step: moves the bullet while it flies and ends its flight past its range.
  void OnFrame() override;

 private:
  bool IsIgnored(const eng::Contact& contact) const;
  void DamageStruck(const eng::Contact& contact) const;
  // Lets the bullet fall, at half its speed.
  void SlowDown() const;

  eng::Vec3 startPos_;
  bool isMissed_ = true;
  // The collider of the last ignored contact, while the bullet passes through it.
  eng::Ref<eng::Component> passing_;
};

}  // namespace gunrush
