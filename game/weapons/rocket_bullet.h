#pragma once

#include <string_view>

#include "engine/core/vec3.h"
#include "engine/scene/component.h"
#include "engine/scene/life_token.h"

namespace gunrush {

class IPlayer;

// The rocket gun's projectile: flies straight like a bullet and explodes exactly once, at the
// first of: flying past its range, striking a fighter's body other than its owner's, or striking
// an untagged solid. The explosion shows an effect and grows the rocket's own sphere collider into
// a blast sphere of radius 10 for the 0.1 s the rocket still lives: every fighter body the sphere
// newly touches takes the full `damage`.
//
// The owner is recognised by the name of its object, so fighters whose objects share a name never
// hurt each other with rockets. A contact that changes nothing (the owner's body, a collider of any
// other tag) does not stop the flight: the rocket passes through and keeps its explosion. The gun
// writes the four public fields before the start step.
class RocketBullet : public eng::ComponentOf<RocketBullet> {
 public:
  static constexpr std::string_view kEnemyTag = "Enemy";
  static constexpr std::string_view kPlayerTag = "Player";
  // In the rocket's local units.
  static constexpr float kBlastRadius = 10.0f;
  // Seconds the blast sphere lasts before the rocket is removed.
  static constexpr float kBlastDuration = 0.1f;

  // The fighter that fired it, credited with every hit; it outlives its rockets.
  IPlayer* player = nullptr;
  // World units from the start position.
  float range = 0.0f;
  // Units per second.
  float speed = 0.0f;
  int damage = 0;

  // A solid collider of another body started touching this rocket's (its blast sphere's, after
  // the explosion). Runs during the physics step.
  void OnContactEnter(const eng::Contact& contact) override;

 protected:
  // Start step: one explosion in hand, the flight starts here.
  void OnStart() override;
  // Frame step: moves the rocket while it flies, blast sphere and all, and explodes it past its
  // range.
  void OnFrame() override;

 private:
  bool IsOwnBody(const eng::Collider& struck) const;
  void PassThrough(eng::Collider& struck);
  void Explosion();
  void CloneExplosionEffect(const eng::Vec3& position) const;

  // Explosions the rocket may still make: one, then none.
  int explosionsLeft_ = 1;
  bool isMissed_ = true;
  eng::Vec3 startPos_;
  // The collider of the last contact that changed nothing (the owner's body, a foreign tag), while
  // the rocket passes through it.
  eng::Ref<eng::Component> passing_;
};

}  // namespace gunrush
