/*
 * Flight and hit rules as free functions that keep no state of their own. The projectile stores
 * its start point and the collider it is passing and hands them in; on a contact, it uses the
 * struck collider to find the fighter and the contact to find the hit position.
 */
#include "game/weapons/projectile.h"

#include "engine/physics/collider.h"
#include "engine/physics/contact.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/shape_contact.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "game/combatants/i_player.h"

namespace gunrush {
namespace {

// A gap of up to the contact margin still counts as touching. A projectile without a collider, or
// a collider no longer in the world, counts as parted, which makes FlyForward return to ordinary
// moves.
bool Touches(const eng::GameObject& projectile, const eng::Collider& other) {
  const auto* own = projectile.GetComponent<eng::Collider>();
  if (own == nullptr || !other.IsInWorld()) return false;
  const eng::ShapeContact contact =
      eng::ComputeContact(own->ComputeWorldShape(), other.ComputeWorldShape());
  return contact.separation <= eng::PhysicsWorld::kContactMargin;
}

}  // namespace

void FlyForward(eng::GameObject& projectile, float distance, eng::Ref<eng::Component>& passing) {
  eng::Transform& transform = projectile.GetTransform();
  const eng::Vec3 next = transform.Position() + transform.Forward() * distance;
  // The cast is unchecked, so passing may hold only a collider or nothing. Touching is judged at
  // the position before this move.
  if (const auto* ignored = static_cast<const eng::Collider*>(passing.Get())) {
    auto* body = projectile.GetComponent<eng::Rigidbody>();
    if (body != nullptr && Touches(projectile, *ignored)) {
      body->Teleport(next);
      return;
    }
  }
  passing = {};
  transform.SetPosition(next);
}

bool IsBeyondRange(const eng::Transform& projectile, const eng::Vec3& startPos, float range) {
  return eng::Vec3::Distance(startPos, projectile.Position()) > range;
}

IPlayer* FighterAbove(const eng::Collider& struck) {
  const eng::Transform* parent = struck.GetTransform().Parent();
  return parent != nullptr ? parent->Owner().GetComponent<IPlayer>() : nullptr;
}

eng::Vec3 StruckBodyPosition(const eng::Contact& contact) {
  // A contact that names no object must carry a collider, since the body is then found through it.
  const eng::GameObject& body =
      contact.gameObject != nullptr ? *contact.gameObject : contact.collider->BodyObject();
  return body.GetTransform().Position();
}

}  // namespace gunrush
