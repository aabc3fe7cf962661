#include "game/weapons/bullet.h"

#include "engine/core/quat.h"
#include "engine/physics/collider.h"
#include "engine/physics/contact.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/combatants/i_player.h"
#include "game/match/game_manager.h"
#include "game/weapons/projectile.h"

namespace gunrush {

void Bullet::OnStart() {
  startPos_ = GetTransform().Position();
  isMissed_ = true;
}

void Bullet::OnFrame() {
  if (!isMissed_) {
    // A bullet that has struck something never flies again; it only waits to be removed.
    StopFrameSteps();
    return;
  }
  eng::Transform& transform = GetTransform();
  FlyForward(GetGameObject(), GetWorld().GetTime().DeltaTime() * speed, passing_);
  if (!IsBeyondRange(transform, startPos_, range)) return;
  // Out of range: one puff, and the bullet stops here so it never asks for a second.
  isMissed_ = false;
  GetWorld().Remove(GetGameObject());
  if (GameManager::instance != nullptr) {
    GameManager::instance->CreateSmokePuffParticle(transform.Position(), eng::Quat::Identity());
  }
}

void Bullet::OnContactEnter(const eng::Contact& contact) {
  if (contact.collider == nullptr) return;
  if (IsIgnored(contact)) {
    // The flight goes on as it was, range check included, through the spared body.
    passing_ = contact.collider->GetRef();
    return;
  }
  isMissed_ = false;
  const eng::GameObject& struck = contact.collider->GetGameObject();
  if (struck.CompareTag(kEnemyTag) || struck.CompareTag(kPlayerTag)) {
    DamageStruck(contact);
    SlowDown();
  } else if (struck.CompareTag(eng::GameObject::kUntagged)) {
    SlowDown();
  }
  GetWorld().Remove(GetGameObject(), kRemovalDelay);
}

bool Bullet::IsIgnored(const eng::Contact& contact) const {
  const eng::GameObject& struck = contact.collider->GetGameObject();
  const bool enemyBody = struck.CompareTag(kEnemyTag);
  const bool playerBody = struck.CompareTag(kPlayerTag);
  if (!enemyBody && !playerBody) return false;
  const IPlayer* body =
      contact.gameObject != nullptr ? contact.gameObject->GetComponent<IPlayer>() : nullptr;
  if (body != nullptr && body == owner) return true;
  if (!playerBody || owner == nullptr) return false;
  // A bot that chases somebody else spares the player's character.
  const IPlayer* chased = ChaseTargetOf(*owner);
  return chased != nullptr && chased != body;
}

void Bullet::DamageStruck(const eng::Contact& contact) const {
  IPlayer* struck = FighterAbove(*contact.collider);
  if (struck == nullptr || owner == nullptr) return;
  struck->GetDamage(damage, *owner, StruckBodyPosition(contact));
}

void Bullet::SlowDown() const {
  eng::Rigidbody* body = GetGameObject().GetComponent<eng::Rigidbody>();
  if (body == nullptr) return;
  body->SetUseGravity(true);
  body->SetVelocity(body->Velocity() * 0.5f);
}

}  // namespace gunrush
