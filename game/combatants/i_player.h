#pragma once

// Words of the fighter layer, as this code uses them:
// - IPlayer: any fighter, the player's character or a bot, not only the player. Everything that
//   acts on a fighter from outside its class (guns, projectiles, flames, the match manager, the
//   HUD) sees it through this interface.
// - Enemy: a bot, the computer-driven fighter; not "an enemy of the player" (bots fight each
//   other too).
// - EnemyLocator: a fighter's detection sensor; it reports any living fighter that enters it,
//   bot or player, and its owner then fires.
// - GetDamage: deals damage to this fighter (it does not read a value): the one way to hurt a
//   fighter, with the fighter credited with the blow and where it struck.
// - FighterCore: what Player and Enemy share (fighter_core.h).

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
