#pragma once

#include "engine/core/event.h"
#include "engine/core/vec3.h"

namespace eng {
class Transform;
}

namespace gunrush {

// What the rest of the match sees of a fighter, the player's character or a bot: guns read its
// muzzle point and credit it with their hits, projectiles and flames call GetDamage, the match
// manager keeps the roster, the HUD listens to its two callback lists.
class IPlayer {
 public:
  // (target, owner credited with the damage, health after it — never clamped, maximum health)
  using DamageEvent = eng::Event<IPlayer&, IPlayer&, int, int>;
  // (target that has just died, killer)
  using DeadEvent = eng::Event<IPlayer&, IPlayer&>;

  virtual ~IPlayer() = default;

  // The muzzle point: projectiles are cloned at its position, along its forward axis.
  virtual eng::Transform* GetSpawnBullet() const = 0;
  virtual void SetSpawnBullet(eng::Transform* spawnBullet) = 0;
  // The fighter's root node, which carries the fighter component and its rigid body.
  virtual eng::Transform& GetRootTransform() const = 0;
  virtual bool GetIsDie() const = 0;
  virtual void SetIsDie(bool isDie) = 0;
  // Degrees between a bot's facing and its target; the player's character holds 180.
  virtual float GetAngleToEnemy() const = 0;
  virtual void SetAngleToEnemy(float angle) = 0;
  // Credits the fighter with one kill.
  virtual void LevelUp() = 0;
  // Deals `damage` on behalf of `player`, struck at the world position `colPos`. A fighter whose
  // isDie is true takes nothing: no health change, no notification, no effect, no kill credit.
  virtual void GetDamage(int damage, IPlayer& player, const eng::Vec3& colPos) = 0;
  virtual DamageEvent& PlayerGetDamageEvent() = 0;
  virtual DeadEvent& PlayerDeadEvent() = 0;
};

// The fighter `fighter` is chasing, or null: a bot chases one rival at a time, the player's
// character nobody. The bullets' friendly-fire rule asks it.
const IPlayer* ChaseTargetOf(const IPlayer& fighter);

}  // namespace gunrush
