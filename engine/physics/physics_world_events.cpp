// Which pairs began touching in a step, and the notifications that tell their components.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/contact.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/physics_world_internal.h"
#include "engine/scene/game_object.h"

namespace eng {

using namespace physics_internal;

namespace {

// `switchedOff`: the object was switched off during the dispatch, and its enabled components
// still hear the entries found before.
template <typename Notify>
void NotifyObject(GameObject& object, bool switchedOff, Notify&& notify) {
  // By index: a notified component may add components to its object.
  for (std::size_t i = 0; i < object.Components().size(); ++i) {
    Component* component = object.Components()[i].get();
    if (switchedOff ? component->IsEnabledAndCreated() : component->IsActiveAndEnabled()) {
      notify(*component);
    }
  }
}

// It, or an object above it, is to be removed.
bool RemovalRequested(const GameObject& object) {
  for (const Transform* node = &object.GetTransform(); node != nullptr; node = node->Parent()) {
    if (node->Owner().IsBeingRemoved()) return true;
  }
  return false;
}

// The contact as `self` sees it: `other` is what it touched; the normal and relative velocity
// are given from self's side.
Contact ContactSeenBy(Collider& self, Collider& other, const Vec3& point, const Vec3& normal,
                      const Vec3& relativeVelocity) {
  Contact contact;
  contact.collider = &other;
  contact.rigidbody = other.AttachedRigidbody();
  contact.gameObject = &other.BodyObject();
  contact.thisCollider = &self;
  contact.point = point;
  contact.normal = normal;
  contact.relativeVelocity = relativeVelocity;
  return contact;
}

}  // namespace

void PhysicsWorld::DetectTouches() {
  StepScratch& s = *scratch_;
  // Sweep strikes are already in the list; they come first and win over the same pair below,
  // so a struck pair's contact need not be measured.
  for (const StepScratch::Pair& pair : s.pairs) {
    if (pair.struck) continue;
    const ColliderProxy& a = dynamics_[pair.a];
    const ColliderProxy& b = pair.bStatic ? statics_[pair.b] : dynamics_[pair.b];
    if (!a.bounds.Expanded(kContactMargin).Overlaps(b.bounds)) continue;
    ShapeContact contact;
    if (s.ContactStillHolds(pair)) {
      contact = pair.lastContact;
    } else if (!pair.bStatic) {
      contact = ComputeContact(a.shape, b.shape);
    } else {
      contact = s.ContactWithStatic(s.touchContacts, pair.a, a.id, a.shape, pair.b, b.shape);
    }
    const bool sensor = pair.kind == PairKind::kSensor;
    const bool touching = sensor ? contact.separation < 0.0f : contact.separation <= kContactMargin;
    if (!touching) continue;
    s.touches.push_back(
        {PairKey(a.id, b.id), pair.a, pair.b, pair.bStatic, sensor, contact.point, contact.normal});
  }
  // Nearly every touch held in the last step too: only the keys are sorted, and a new one's
  // touch, the first found with its key, is looked up.
  s.keys.clear();
  for (const StepScratch::Touch& touch : s.touches) s.keys.push_back(touch.key);
  std::sort(s.keys.begin(), s.keys.end());
  s.keys.erase(std::unique(s.keys.begin(), s.keys.end()), s.keys.end());
  // Most steps begin no touch and end none, and leave the list as it was.
  if (s.keys != touching_) ReportNewTouches();
  touching_.swap(s.keys);
  s.touches.clear();
}

void PhysicsWorld::ReportNewTouches() {
  StepScratch& s = *scratch_;
  // Both lists are in key order: one walk along the old list finds which touches are new.
  auto before = touching_.begin();
  for (const std::uint64_t key : s.keys) {
    while (before != touching_.end() && *before < key) ++before;
    if (before != touching_.end() && *before == key) continue;
    const StepScratch::Touch& touch =
        *std::find_if(s.touches.begin(), s.touches.end(),
                      [key](const StepScratch::Touch& found) { return found.key == key; });
    ColliderProxy& a = dynamics_[touch.a];
    ColliderProxy& b = touch.bStatic ? statics_[touch.b] : dynamics_[touch.b];
    StepScratch::Event event;
    event.sensor = touch.sensor;
    event.aIsTrigger = a.trigger;
    event.a = a.collider->GetRef();
    event.b = b.collider->GetRef();
    event.idA = a.id;
    event.idB = b.id;
    event.point = touch.point;
    event.normal = touch.normal;
    event.velocityA = s.MotionOf(touch.a).incoming;
    event.velocityB = touch.bStatic ? Vec3{} : s.MotionOf(touch.b).incoming;
    s.events.push_back(std::move(event));
  }
}

void PhysicsWorld::DispatchEvents() {
  std::vector<StepScratch::Event> events;
  events.swap(scratch_->events);
  // Every collider of the list was registered when the step found its entry, just before.
  struct Party {
    Collider* collider = nullptr;
    bool switchedOff = false;
  };
  // A collider still counts while it is in the world under the same registration; for a sensor
  // entry, also once a notification of this dispatch has switched it off (and not on again,
  // which makes the next step report it anew). Never once its removal was requested.
  const auto party = [this](const Ref<Component>& ref, std::uint32_t id, bool sensor) -> Party {
    auto* collider = static_cast<Collider*>(ref.Get());
    if (collider == nullptr || RemovalRequested(collider->GetGameObject())) return {};
    if (collider->link_.world == this && collider->link_.id == id) return {collider, false};
    if (sensor && collider->link_.world == nullptr) return {collider, true};
    return {};
  };
  // Both objects of a side: the collider's own and its body's, each once.
  const auto notifySide = [](const Party& side, const auto& notify) {
    GameObject& own = side.collider->GetGameObject();
    Ref<GameObject> bodyObject = side.collider->BodyObject().GetRef();
    NotifyObject(own, side.switchedOff, notify);
    if (GameObject* other = bodyObject.Get(); other != nullptr && other != &own) {
      NotifyObject(*other, side.switchedOff && !other->ActiveInHierarchy(), notify);
    }
  };
  for (const StepScratch::Event& event : events) {
    if (event.sensor) {
      const Ref<Component>& triggerRef = event.aIsTrigger ? event.a : event.b;
      const Ref<Component>& otherRef = event.aIsTrigger ? event.b : event.a;
      const std::uint32_t triggerId = event.aIsTrigger ? event.idA : event.idB;
      const std::uint32_t otherId = event.aIsTrigger ? event.idB : event.idA;
      Party trigger = party(triggerRef, triggerId, true);
      Party other = party(otherRef, otherId, true);
      if (trigger.collider == nullptr || other.collider == nullptr) continue;
      Collider& entered = *other.collider;
      notifySide(trigger, [&entered](Component& c) { c.OnSensorEnter(entered); });
      trigger = party(triggerRef, triggerId, true);
      other = party(otherRef, otherId, true);
      if (trigger.collider == nullptr || other.collider == nullptr) continue;
      Collider& sensor = *trigger.collider;
      notifySide(other, [&sensor](Component& c) { c.OnSensorEnter(sensor); });
      continue;
    }
    Party a = party(event.a, event.idA, false);
    Party b = party(event.b, event.idB, false);
    if (a.collider == nullptr || b.collider == nullptr) continue;
    const Contact forA = ContactSeenBy(*a.collider, *b.collider, event.point, event.normal,
                                       event.velocityA - event.velocityB);
    notifySide(a, [&forA](Component& c) { c.OnContactEnter(forA); });
    a = party(event.a, event.idA, false);
    b = party(event.b, event.idB, false);
    if (a.collider == nullptr || b.collider == nullptr) continue;
    const Contact forB = ContactSeenBy(*b.collider, *a.collider, event.point, -event.normal,
                                       event.velocityB - event.velocityA);
    notifySide(b, [&forB](Component& c) { c.OnContactEnter(forB); });
  }
}

}  // namespace eng
