/*
 * Holds what the gun classes share: the owner, the shot's numbers, the muzzle flash and the
 * cloning of projectiles. A burst gun's Shoot hands a sequence to StartBurst, which runs it on the
 * match manager; its shots go through the virtual CreateBullet to the cloning helpers. Since a
 * burst can outlast its gun, it checks a reference to the owner after each wait.
 */
#include "game/weapons/gun_base.h"

#include <utility>

#include "engine/core/quat.h"
#include "engine/particles/particle_system.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/combatants/i_player.h"
#include "game/match/game_manager.h"
#include "game/weapons/bullet.h"
#include "game/weapons/rocket_bullet.h"

namespace gunrush {

GunBase::GunBase(std::shared_ptr<const eng::GameObject> bulletObj, float range, float speed,
                 int damage, eng::Vec3 rangeIndicatorScale, IPlayer& player,
                 std::string animationName)
    : player_(player),
      ownerRef_(RefTo(player)),
      bulletObj_(std::move(bulletObj)),
      range_(range),
      speed_(speed),
      damage_(damage),
      animationName_(std::move(animationName)),
      rangeIndicatorScale_(rangeIndicatorScale) {}

eng::Ref<eng::Component> GunBase::RefTo(IPlayer& player) {
  // IPlayer is not itself a component type, so the cast finds the component side of the fighter at
  // run time.
  auto* component = dynamic_cast<eng::Component*>(&player);
  return component != nullptr ? component->GetRef() : eng::Ref<eng::Component>();
}

void GunBase::PlayShootFire() const {
  if (shootFireParticle_ != nullptr) {
    shootFireParticle_->Play();
    return;
  }
  // The owner sets the flash when it equips the gun; firing an unequipped gun is a fault of the
  // caller, not worth a crash.
  if (eng::World* world = OwnerWorld()) {
    world->GetLog().WarningOnce("gun-without-flash:" + animationName_,
                                "a gun fired before its muzzle flash was set");
  }
}

void GunBase::CloneBullet(float x, float y, float z) const {
  // The shooter is set here because the two projectile classes name that field differently. A
  // bullet without an owner deals no damage.
  if (Bullet* bullet = CloneProjectile<Bullet>(x, y, z)) bullet->owner = &player_;
}

void GunBase::CloneRocket(float x, float y, float z) const {
  if (RocketBullet* rocket = CloneProjectile<RocketBullet>(x, y, z)) rocket->player = &player_;
}

// Defined in this source file, so gun classes elsewhere go through CloneBullet or CloneRocket.
template <typename Projectile>
Projectile* GunBase::CloneProjectile(float x, float y, float z) const {
  eng::World* world = OwnerWorld();
  if (world == nullptr) return nullptr;
  const eng::Transform* muzzle = player_.GetSpawnBullet();
  // Checking the template before cloning means a bad one leaves no stray object, and the clone's
  // component can be used below without a test.
  if (muzzle == nullptr || bulletObj_ == nullptr ||
      bulletObj_->GetComponent<Projectile>() == nullptr) {
    world->GetLog().WarningOnce("gun-cannot-shoot:" + animationName_,
                                "a gun cannot shoot: no muzzle point, no template, or a template "
                                "without its projectile component");
    return nullptr;
  }
  // The offset turns within the muzzle's frame, so it goes to the right of the product.
  const eng::Quat rotation = muzzle->Rotation() * eng::Quat::Euler(x, y, z);
  eng::GameObject& clone = world->Clone(*bulletObj_, muzzle->Position(), rotation);
  auto* projectile = clone.GetComponent<Projectile>();
  // These must be written before the projectile's start step.
  projectile->range = range_;
  projectile->speed = speed_;
  projectile->damage = damage_;
  return projectile;
}

float GunBase::DrawSpread(float bound) const {
  eng::World* world = OwnerWorld();
  // A bound of 5 draws from -5 to 5 degrees; without a world the shot goes straight.
  return world != nullptr ? world->GetRandom().Range(-bound, bound) : 0.0f;
}

void GunBase::StartBurst(eng::Sequence burst) const {
  if (GameManager::instance != nullptr) {
    GameManager::instance->StartSequence(std::move(burst));
    return;
  }
  if (eng::World* world = OwnerWorld()) {
    world->GetLog().WarningOnce("gun-without-manager",
                                "a burst was dropped: there is no match manager to run it");
  }
}

const FirePattern& GunBase::Pattern() const {
  // A pattern set on the gun wins, then the standard table's row whose kind equals Kind(), then
  // the defaults.
  if (pattern_) return *pattern_;
  for (const GunRow& row : StandardGunTable()) {
    if (row.kind == Kind()) return row.pattern;
  }
  // Static, so the returned reference stays valid after the call.
  static const FirePattern single;
  return single;
}

eng::Sequence GunBase::SprayBurst() {
  // Copied: the burst outlives neither its gun nor its table, but a table may change under it.
  const FirePattern pattern = Pattern();
  // Kept in the sequence's own frame, so it can still be read after the gun is gone.
  const eng::Ref<eng::Component> owner = OwnerRef();
  for (int counter = 0; counter < pattern.shots; ++counter) {
    // Ten shots with a flash every third flash at 0, 3, 6 and 9. flashEvery must not be zero.
    if (counter % pattern.flashEvery == 0) PlayShootFire();
    // Pitch is drawn before yaw; a single expression would leave the order to the compiler.
    const float pitch = DrawSpread(pattern.spread);
    const float yaw = DrawSpread(pattern.spread);
    CreateBullet(pitch, yaw, 0.0f);
    co_await eng::WaitSeconds(pattern.interval);
    // Must come before any use of a member, as the gun may have been destroyed during the wait.
    if (owner.Get() == nullptr) co_return;
  }
}

// Null while the owner's root object is in no world, so callers test the result.
eng::World* GunBase::OwnerWorld() const { return player_.GetRootTransform().Owner().GetWorld(); }

}  // namespace gunrush
