// The physics world's life, and the registration of colliders and bodies.

#include "engine/physics/physics_world.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics_world_internal.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace eng {

using namespace physics_internal;

// Registers colliders and bodies with one world and keeps their back-links right. A collider
// becomes a proxy in one of two sets: the moving set if FindBodyFor finds it a simulated body, the
// static set if not. Its link records the set, the index there and the body, and ProxyOf relies on
// these to find the proxy again. Bodies coming and going move proxies between the sets through
// Reattach, and compaction renumbers the links.
PhysicsWorld::PhysicsWorld(World& world)
    : world_(world), scratch_(std::make_unique<StepScratch>()) {}

PhysicsWorld::~PhysicsWorld() {
  // Colliders and bodies point back at this world, so the pointers are cleared before it goes.
  // Removed entries can remain in a set until compaction, hence the Live() test.
  for (ProxySet* set : {&statics_, &dynamics_}) {
    for (int i = 0; i < set->Size(); ++i) {
      if ((*set)[i].Live()) Unlink(*(*set)[i].collider);
    }
  }
  for (Rigidbody* body : bodies_) {
    body->state_.world = nullptr;
    body->state_.index = -1;
  }
}

void PhysicsWorld::ApplySettings(const PhysicsSettings& settings) {
  settings_ = settings;
  if (settings.fixedTimestep) world_.GetTime().SetFixedDeltaTime(*settings.fixedTimestep);
}

// --- Registration ---

Rigidbody* PhysicsWorld::FindBodyFor(const GameObject& object) {
  // The walk starts at the object itself and passes over bodies that are not simulated, so a
  // collider can belong to a body further up.
  for (const Transform* node = &object.GetTransform(); node != nullptr; node = node->Parent()) {
    Rigidbody* body = node->Owner().GetComponent<Rigidbody>();
    if (body != nullptr && body->IsSimulated()) return body;
  }
  return nullptr;
}

ColliderProxy& PhysicsWorld::ProxyOf(const Collider& collider) {
  ProxySet& set = collider.link_.inStaticSet ? statics_ : dynamics_;
  return set[collider.link_.index];
}

void PhysicsWorld::Unlink(Collider& collider) {
  // Link's assignment deliberately copies nothing, so each field is reset by hand.
  Collider::Link& link = collider.link_;
  link.world = nullptr;
  link.body = nullptr;
  link.index = -1;
  link.inStaticSet = false;
  link.id = 0;
}

void PhysicsWorld::AddCollider(Collider& collider) {
  if (collider.link_.world != nullptr) return;
  Rigidbody* body = FindBodyFor(collider.GetGameObject());
  ColliderProxy proxy;
  proxy.collider = &collider;
  proxy.object = &collider.GetGameObject();
  proxy.body = body;
  proxy.shape = collider.ComputeWorldShape();
  proxy.bounds = proxy.shape.Bounds();
  proxy.poseVersion = collider.GetTransform().PoseVersion();
  proxy.shapeAtPose = true;
  // Each registration takes a fresh id, so a collider removed and added again matches no key left
  // in touching_. Counting starts at 1, and Unlink resets the id to 0.
  proxy.id = nextId_++;
  proxy.friction = collider.Friction();
  proxy.bounciness = collider.Bounciness();
  proxy.trigger = collider.IsTrigger();
  ProxySet& set = body != nullptr ? dynamics_ : statics_;
  collider.link_.world = this;
  collider.link_.body = body;
  collider.link_.inStaticSet = body == nullptr;
  collider.link_.id = proxy.id;
  collider.link_.index = set.Add(proxy);
}

void PhysicsWorld::RemoveCollider(Collider& collider) {
  if (collider.link_.world != this) return;
  (collider.link_.inStaticSet ? statics_ : dynamics_).Remove(collider.link_.index);
  Unlink(collider);
}

void PhysicsWorld::ColliderChanged(Collider& collider) {
  // The collider must be registered: ProxyOf uses its index unchecked, and Unlink leaves that at
  // -1.
  ColliderProxy& proxy = ProxyOf(collider);
  proxy.trigger = collider.IsTrigger();
  proxy.friction = collider.Friction();
  proxy.bounciness = collider.Bounciness();
  proxy.shape = collider.ComputeWorldShape();
  proxy.bounds = proxy.shape.Bounds();
  proxy.shapeAtPose = false;
  if (collider.link_.inStaticSet) {
    // FindPairs reads this flag too, and advances contactEpoch while it is set.
    staticTreeStale_ = true;
  } else {
    syncedFrame_ = -1;
    movingTreeStale_ = true;  // the trigger flag is in the tree's filters
  }
}

void PhysicsWorld::Reattach(Collider& collider) {
  Rigidbody* body = FindBodyFor(collider.GetGameObject());
  if (body == collider.link_.body) return;
  // A copy, because the entry leaves its old set before it joins the new one. It keeps its id, so
  // pairs already in touching_ are not reported as new.
  ColliderProxy proxy = ProxyOf(collider);
  (collider.link_.inStaticSet ? statics_ : dynamics_).Remove(collider.link_.index);
  proxy.body = body;
  proxy.shape = collider.ComputeWorldShape();
  proxy.bounds = proxy.shape.Bounds();
  proxy.poseVersion = collider.GetTransform().PoseVersion();
  proxy.shapeAtPose = true;
  ProxySet& target = body != nullptr ? dynamics_ : statics_;
  collider.link_.body = body;
  collider.link_.inStaticSet = body == nullptr;
  collider.link_.index = target.Add(proxy);
}

void PhysicsWorld::AddBody(Rigidbody& body) {
  if (body.state_.world != nullptr) return;
  body.state_.world = this;
  body.state_.index = static_cast<int>(bodies_.size());
  bodies_.push_back(&body);
  body.state_.sweepStart = body.Position();
  body.state_.hasSweepStart = true;
  // Reattach asks FindBodyFor again, so a collider with a nearer simulated body stays with that
  // one.
  for (Collider* collider : body.GetGameObject().GetComponentsInChildren<Collider>()) {
    if (collider->link_.world == this) Reattach(*collider);
  }
}

void PhysicsWorld::RemoveBody(Rigidbody& body) {
  if (body.state_.world != this) return;
  const auto index = static_cast<std::size_t>(body.state_.index);
  // The last body fills the gap: removing A from [A, B, C] gives [C, B], and C's index becomes 0.
  // The removed body's own index is reset afterwards, since it may itself be the last.
  Rigidbody* last = bodies_.back();
  bodies_[index] = last;
  last->state_.index = static_cast<int>(index);
  bodies_.pop_back();
  body.state_.world = nullptr;
  body.state_.index = -1;
  // Collected first, because the loop below takes entries out of the set being scanned.
  std::vector<Collider*> orphans;
  for (int i = 0; i < dynamics_.Size(); ++i) {
    if (dynamics_[i].Live() && dynamics_[i].body == &body) orphans.push_back(dynamics_[i].collider);
  }
  // The colliders of a body whose object is going away go with it: moving them to the static
  // set first would make the static tree rebuild for every spent bullet.
  const bool leaving = body.GetGameObject().IsBeingRemoved();
  for (Collider* collider : orphans) {
    if (leaving) {
      RemoveCollider(*collider);
    } else {
      // Finds the next simulated body up the hierarchy, or the static set. It moves nothing if
      // FindBodyFor still returns this body.
      Reattach(*collider);
    }
  }
}

void PhysicsWorld::CompactSet(ProxySet& set) {
  set.Compact([](ColliderProxy& proxy, int index) { proxy.collider->link_.index = index; });
}

void PhysicsWorld::SceneUnloaded() {
  // Compaction comes before the rebuilds, so that the trees are built over the final indices.
  CompactSet(statics_);
  CompactSet(dynamics_);
  statics_.RebuildTree();
  dynamics_.RebuildTree();
  // With no remembered pairs, colliders that survive the unload and still touch are reported as
  // entering again at the next step.
  touching_.clear();
  scratch_->events.clear();
  syncedFrame_ = -1;
}

}  // namespace eng
