/*
 * Flies a rocket and turns its end into a blast. Two fields steer it: isMissed_ keeps it moving,
 * and explosionsLeft_ lets either the frame step or a contact set off the explosion, whichever
 * comes first. The explosion enlarges the collider, and the contacts this creates come back
 * through OnContactEnter, where damage is dealt.
 */
#include "game/weapons/rocket_bullet.h"

#include "engine/core/quat.h"
#include "engine/physics/collider.h"
#include "engine/physics/contact.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/combatants/i_player.h"
#include "game/match/game_manager.h"
#include "game/weapons/projectile.h"

namespace gunrush {

void RocketBullet::OnStart() {
  explosionsLeft_ = 1;
  startPos_ = GetTransform().Position();
  isMissed_ = true;
}

void RocketBullet::OnFrame() {
  if (!isMissed_) return;
  FlyForward(GetGameObject(), GetWorld().GetTime().DeltaTime() * speed, passing_);
  // With the standard row's speed and range of 20, this happens after about one second. isMissed_
  // stays true here, so the rocket keeps moving during its blast until a contact stops it.
  if (IsBeyondRange(GetTransform(), startPos_, range) && explosionsLeft_ >= 1) {
    --explosionsLeft_;
    Explosion();
  }
}

void RocketBullet::OnContactEnter(const eng::Contact& contact) {
  if (contact.collider == nullptr) return;
  eng::Collider& struck = *contact.collider;
  const eng::GameObject& struckObject = struck.GetGameObject();
  if (struckObject.CompareTag(kEnemyTag) || struckObject.CompareTag(kPlayerTag)) {
    // The test also holds after the explosion, so the owner's body is spared by the blast.
    if (IsOwnBody(struck)) {
      PassThrough(struck);
      return;
    }
    isMissed_ = false;
    const eng::Vec3 colPos = StruckBodyPosition(contact);
    if (explosionsLeft_ >= 1) {
      CloneExplosionEffect(colPos);
      --explosionsLeft_;
      Explosion();
    }
    // Every new contact hurts, the blast sphere's included: that is how the blast deals damage.
    if (IPlayer* fighter = FighterAbove(struck); fighter != nullptr && player != nullptr) {
      fighter->GetDamage(damage, *player, colPos);
    }
    return;
  }
  // Once the explosion is spent, an untagged solid falls through to PassThrough like any other
  // tag.
  if (struckObject.CompareTag(eng::GameObject::kUntagged) && explosionsLeft_ >= 1) {
    --explosionsLeft_;
    isMissed_ = false;
    Explosion();
    return;
  }
  PassThrough(struck);
}

bool RocketBullet::IsOwnBody(const eng::Collider& struck) const {
  // A rocket without an owner treats no body as its own; it can still explode on a fighter but
  // deals no damage.
  if (player == nullptr) return false;
  const eng::Transform* parent = struck.GetTransform().Parent();
  return parent != nullptr && parent->Owner().Name() == player->GetRootTransform().Owner().Name();
}

void RocketBullet::PassThrough(eng::Collider& struck) {
  // A contact that changes nothing must not stop the flight either.
  passing_ = struck.GetRef();
}

void RocketBullet::Explosion() {
  if (auto* sphere = GetGameObject().GetComponent<eng::SphereCollider>()) {
    sphere->SetRadius(kBlastRadius);
    // Any offset the collider had is dropped, so the blast is centred on the rocket's origin.
    sphere->SetCenter(eng::Vec3::Zero());
  } else {
    GetWorld().GetLog().WarningOnce("rocket-without-sphere:" + GetGameObject().Name(),
                                    "a rocket without a sphere collider explodes without a blast");
  }
  CloneExplosionEffect(GetTransform().Position());
  // Removal is scheduled even without a sphere, so the rocket disappears either way.
  GetWorld().Remove(GetGameObject(), kBlastDuration);
}

void RocketBullet::CloneExplosionEffect(const eng::Vec3& position) const {
  const GameManager* manager = GameManager::instance;
  // Without a manager or an effect template, neither the effect nor the event occurs; the blast
  // and its damage do not depend on them.
  if (manager == nullptr || manager->RocketExplosion == nullptr) return;
  GetWorld().Clone(*manager->RocketExplosion, position, eng::Quat::Identity());
  manager->BlastEvent.Raise(position);
}

}  // namespace gunrush
