#include "engine/physics/physics_world.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/physics/collider.h"
#include "engine/physics/contact.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/shape_cast.h"
#include "engine/physics/shape_contact.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace eng {
namespace {

// Broad-phase boxes are grown by this much, so that the pushes of the position pass and the
// contact margin stay inside the pairs found before them.
constexpr float kBroadMargin = 0.05f;
// How far a moving collider may stray before its static partners are looked up again.
constexpr float kStaticReachMargin = 1.0f;
// Penetration left in place: a resting body stays this deep, and so keeps touching.
constexpr float kSlop = 0.002f;
// A fast body stops this far short of what it strikes.
constexpr float kSkin = 0.002f;
constexpr int kVelocityIterations = 6;
constexpr int kPositionIterations = 3;
// A fast body that strikes something slides on along it, at most this many times a step.
constexpr int kSweepIterations = 3;
// Approach speeds below this (units per second) never bounce: resting bodies stay at rest.
constexpr float kBounceThreshold = 1.0f;
// A fast body's sweep ignores what its probe sphere already overlaps by more than this fraction
// of its radius: a blast sphere grown into the floor, a bullet born inside a wall.
constexpr float kFastSkipFraction = 0.25f;
// The moving set's tree is refitted between rebuilds; it is rebuilt after this many steps, or
// when more than one entry in this many was added or removed since.
constexpr int kRefitSteps = 8;
constexpr int kRebuildChangeShare = 8;
// ... or when a refit has grown its inner boxes by this much: bodies teleported or scattered.
constexpr float kMaxLooseness = 1.3f;

enum class PairKind : std::uint8_t { kSensor, kContact, kSolved };
constexpr int kNoPair = -1;

std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
  return a < b ? (std::uint64_t{a} << 32) | b : (std::uint64_t{b} << 32) | a;
}

bool InMask(std::uint32_t mask, int layer) { return ((mask >> layer) & 1u) != 0; }

// Spheres a fast body's collider is swept as: the sphere itself, a capsule's end spheres (and its
// middle when the ends leave a gap), a box's inscribed sphere. Thin walls cannot slip between
// them, though a box or capsule may stop with its edge a little into what it struck.
struct Probe {
  Vec3 offset;
  float radius = 0.0f;
};

int ProbesOf(const WorldShape& shape, std::array<Probe, 3>& probes) {
  switch (shape.type) {
    case ShapeType::kSphere:
      probes[0] = {{}, shape.radius};
      return 1;
    case ShapeType::kCapsule: {
      const Vec3 end = shape.axis * shape.halfSegment;
      probes[0] = {end, shape.radius};
      probes[1] = {-end, shape.radius};
      if (shape.halfSegment <= shape.radius) return 2;
      probes[2] = {{}, shape.radius};
      return 3;
    }
    case ShapeType::kBox:
      probes[0] = {{}, std::min({shape.halfExtents.x, shape.halfExtents.y, shape.halfExtents.z})};
      return 1;
  }
  return 0;
}

// The touches of a step come nearly in key order, where an insertion sort beats the general one;
// long lists take the general one, whose worst case stays n log n.
template <typename T, typename Less>
void SortStably(std::vector<T>& items, Less less) {
  constexpr std::size_t kInsertionLimit = 64;
  if (items.size() > kInsertionLimit) {
    std::stable_sort(items.begin(), items.end(), less);
    return;
  }
  for (std::size_t i = 1; i < items.size(); ++i) {
    T moving = std::move(items[i]);
    std::size_t at = i;
    for (; at > 0 && less(moving, items[at - 1]); --at) items[at] = std::move(items[at - 1]);
    items[at] = std::move(moving);
  }
}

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

}  // namespace

struct PhysicsWorld::StepScratch {
  struct Motion {
    Rigidbody* body = nullptr;
    // Where the game left the body, and where the step has it now.
    Vec3 origin;
    Vec3 position;
    Vec3 sweepStart;
    Vec3 velocity;
    // The velocity the body met others with, for the contact records.
    Vec3 incoming;
    float mass = 1.0f;
    float inverseMass = 1.0f;
    bool kinematic = false;
    bool fast = false;
    bool pushable = false;
    // The position pass's count of pushes when it last moved this body.
    int lastPush = 0;
  };
  struct Pair {
    int a = 0;  // a moving collider
    int b = 0;  // a static one when bStatic, else a moving one
    bool bStatic = false;
    PairKind kind = PairKind::kContact;
    // Solver state, for solved pairs.
    bool approaching = false;
    Vec3 normal;
    float separation = 0.0f;
    float impulse = 0.0f;
    Vec3 tangentImpulse;
    float weightA = 0.0f;
    float weightB = 0.0f;
    float friction = 0.0f;
    float bounceTarget = 0.0f;
    // The position pass's last contact of the pair and its count of pushes then: still the
    // contact at the end of the step if neither body has been pushed since.
    ShapeContact lastContact;
    int contactPush = -1;
    // A fast body's sweep struck the pair this step: that strike is the pair's touch.
    bool struck = false;
  };
  struct SweepTarget {
    int index = 0;
    bool isStatic = false;
    int pair = -1;        // the pair in the step's list, when it was made for this target
    bool sensor = false;  // a trigger: met on the way, never struck
  };
  // One moving collider of the body being swept: where its targets lie in sweepTargets, and the
  // box they were gathered in.
  struct SweepRange {
    int proxy = 0;
    int first = 0;
    int count = 0;
    Aabb box;
  };
  struct Strike {
    int proxy = -1;
    SweepTarget target;
    ShapeHit hit;
  };
  // The static colliders a moving one may meet: those a look-up found in a box grown around it.
  // Good for as long as its bounds stay inside that box, the static set stands still and the
  // layers it wants are the same.
  struct StaticReach {
    Aabb box;
    Bvh::Filter wanted = 0;
    std::vector<int> found;
    bool valid = false;
  };
  struct Touch {
    std::uint64_t key = 0;
    int a = 0;
    int b = 0;
    bool bStatic = false;
    bool sensor = false;
    Vec3 point;
    Vec3 normal;
  };
  struct Event {
    bool sensor = false;
    bool aIsTrigger = false;
    Ref<Component> a;
    Ref<Component> b;
    std::uint32_t idA = 0;
    std::uint32_t idB = 0;
    Vec3 point;
    Vec3 normal;  // from b towards a
    Vec3 velocityA;
    Vec3 velocityB;
  };

  std::vector<Motion> motions;
  // Per moving collider: its body's index and its shape centre's offset from the body.
  std::vector<int> proxyBody;
  std::vector<Vec3> proxyOffset;
  // Per body, its moving colliders: bodyProxies[bodyFirst[i], bodyFirst[i + 1]).
  std::vector<int> bodyFirst;
  std::vector<int> bodyProxies;
  std::vector<Pair> pairs;
  std::vector<int> solved;
  // One collider's broad-phase partners in one set, in index order.
  std::vector<int> candidates;
  // Per moving collider, kept from step to step, with the set counts they were made at.
  std::vector<StaticReach> staticReach;
  std::uint64_t staticChanges = 0;
  std::uint64_t movingCompactions = 0;
  // Per moving collider of a fast body, what its sweep may strike.
  std::vector<int> sweepFirst;
  std::vector<int> sweepCount;
  std::vector<SweepTarget> sweepTargets;
  std::vector<SweepRange> sweepRanges;
  Strike strike;
  std::vector<Touch> touches;
  std::vector<std::uint64_t> keys;
  std::vector<Event> events;

  WorldShape ShapeAt(const ProxySet& dynamics, int proxy) const {
    WorldShape shape = dynamics[proxy].shape;
    shape.center =
        motions[static_cast<std::size_t>(proxyBody[static_cast<std::size_t>(proxy)])].position +
        proxyOffset[static_cast<std::size_t>(proxy)];
    return shape;
  }
  Motion& MotionOf(int proxy) {
    return motions[static_cast<std::size_t>(proxyBody[static_cast<std::size_t>(proxy)])];
  }
  const Motion& MotionOf(int proxy) const {
    return motions[static_cast<std::size_t>(proxyBody[static_cast<std::size_t>(proxy)])];
  }
  bool ContactStillHolds(const Pair& pair);
};

PhysicsWorld::PhysicsWorld(World& world)
    : world_(world), scratch_(std::make_unique<StepScratch>()) {}

PhysicsWorld::~PhysicsWorld() {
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
  ColliderProxy& proxy = ProxyOf(collider);
  proxy.trigger = collider.IsTrigger();
  proxy.friction = collider.Friction();
  proxy.bounciness = collider.Bounciness();
  proxy.shape = collider.ComputeWorldShape();
  proxy.bounds = proxy.shape.Bounds();
  if (collider.link_.inStaticSet) {
    staticTreeStale_ = true;
  } else {
    syncedFrame_ = -1;
  }
}

void PhysicsWorld::Reattach(Collider& collider) {
  Rigidbody* body = FindBodyFor(collider.GetGameObject());
  if (body == collider.link_.body) return;
  ColliderProxy proxy = ProxyOf(collider);
  (collider.link_.inStaticSet ? statics_ : dynamics_).Remove(collider.link_.index);
  proxy.body = body;
  proxy.shape = collider.ComputeWorldShape();
  proxy.bounds = proxy.shape.Bounds();
  proxy.poseVersion = collider.GetTransform().PoseVersion();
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
  for (Collider* collider : body.GetGameObject().GetComponentsInChildren<Collider>()) {
    if (collider->link_.world == this) Reattach(*collider);
  }
}

void PhysicsWorld::RemoveBody(Rigidbody& body) {
  if (body.state_.world != this) return;
  const auto index = static_cast<std::size_t>(body.state_.index);
  Rigidbody* last = bodies_.back();
  bodies_[index] = last;
  last->state_.index = static_cast<int>(index);
  bodies_.pop_back();
  body.state_.world = nullptr;
  body.state_.index = -1;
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
      Reattach(*collider);
    }
  }
}

void PhysicsWorld::CompactSet(ProxySet& set) {
  set.Compact([](ColliderProxy& proxy, int index) { proxy.collider->link_.index = index; });
}

void PhysicsWorld::SceneUnloaded() {
  CompactSet(statics_);
  CompactSet(dynamics_);
  statics_.RebuildTree();
  dynamics_.RebuildTree();
  touching_.clear();
  scratch_->events.clear();
  syncedFrame_ = -1;
}

// --- Queries ---

void PhysicsWorld::RefreshStatics(bool force) {
  bool changed = force || statics_.Changed();
  CompactSet(statics_);
  for (int i = 0; i < statics_.Size(); ++i) {
    ColliderProxy& proxy = statics_[i];
    const std::uint32_t version = proxy.collider->GetTransform().PoseVersion();
    if (!force && version == proxy.poseVersion) continue;
    const WorldShape shape = proxy.collider->ComputeWorldShape();
    proxy.poseVersion = version;
    if (!(shape == proxy.shape)) {
      proxy.shape = shape;
      proxy.bounds = shape.Bounds();
      changed = true;
    }
  }
  if (changed) statics_.RebuildTree();
  staticTreeStale_ = false;
}

void PhysicsWorld::SyncDynamicShapes(Bvh::Filter layers) {
  for (int i = 0; i < dynamics_.Size(); ++i) {
    ColliderProxy& proxy = dynamics_[i];
    if ((ProxySet::FilterOf(proxy) & layers) == 0) continue;
    proxy.shape = proxy.collider->ComputeWorldShape();
    proxy.bounds = proxy.shape.Bounds();
  }
  dynamics_.RefitTree();
}

void PhysicsWorld::LayerChanged(GameObject& /*object*/) { layersStale_ = true; }

void PhysicsWorld::RefreshLayerFilters() {
  if (!layersStale_) return;
  statics_.RefitTree();
  // The moving set's filters come with its next refit or rebuild.
  syncedFrame_ = -1;
  layersStale_ = false;
}

void PhysicsWorld::PrepareQueries(Bvh::Filter wanted) {
  if (staticTreeStale_) RefreshStatics(true);
  RefreshLayerFilters();
  const std::int64_t frame = world_.GetTime().FrameCount();
  if (frame != syncedFrame_) {
    syncedFrame_ = frame;
    syncedLayers_ = 0;
  }
  // Only the layers a query looks at are read: most queries never see bullets or sensors, and
  // reading their transforms would cost more than the query.
  const Bvh::Filter missing = wanted & ~syncedLayers_;
  if (missing == 0) return;
  SyncDynamicShapes(missing);
  syncedLayers_ |= missing;
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                           float maxDistance, std::uint32_t layerMask) {
  return SphereCast(origin, 0.0f, direction, hit, maxDistance, layerMask);
}

bool PhysicsWorld::SphereCast(const Vec3& origin, float radius, const Vec3& direction,
                              RaycastHit& hit, float maxDistance, std::uint32_t layerMask) {
  const Vec3 unit = direction.Normalized();
  if (unit.SqrLength() == 0.0f || !(maxDistance >= 0.0f) || !(radius >= 0.0f)) return false;
  const bool seeTriggers = settings_.queriesHitTriggers;
  const Bvh::Filter wanted = ProxySet::Wanted(layerMask, seeTriggers ? layerMask : 0);
  PrepareQueries(wanted);
  const ColliderProxy* found = nullptr;
  ShapeHit foundHit;
  const auto test = [&](const ColliderProxy& proxy, float& limit) {
    if (proxy.trigger && !seeTriggers) return;
    if (!InMask(layerMask, proxy.Layer())) return;
    ShapeHit shapeHit;
    const bool struck = radius > 0.0f
                            ? SpherecastShape(proxy.shape, origin, radius, unit, limit, shapeHit)
                            : RaycastShape(proxy.shape, origin, unit, limit, shapeHit);
    if (struck) {
      limit = shapeHit.distance;
      found = &proxy;
      foundHit = shapeHit;
    }
  };
  float limit = maxDistance;
  statics_.CastRay(origin, unit, radius, limit, wanted,
                   [&](int index, float& bound) { test(statics_[index], bound); });
  dynamics_.CastRay(origin, unit, radius, limit, wanted,
                    [&](int index, float& bound) { test(dynamics_[index], bound); });
  if (found == nullptr) return false;
  hit.point = foundHit.point;
  hit.normal = foundHit.normal;
  hit.distance = foundHit.distance;
  hit.collider = found->collider;
  hit.gameObject = found->object;
  hit.rigidbody = found->body;
  return true;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vec3& center, float radius,
                                                   std::uint32_t layerMask) {
  std::vector<Collider*> found;
  if (!(radius >= 0.0f)) return found;
  const bool seeTriggers = settings_.queriesHitTriggers;
  const Bvh::Filter wanted = ProxySet::Wanted(layerMask, seeTriggers ? layerMask : 0);
  PrepareQueries(wanted);
  const Aabb box = Aabb::Around(center, {radius, radius, radius});
  const auto test = [&](const ColliderProxy& proxy) {
    if (proxy.trigger && !seeTriggers) return;
    if (!InMask(layerMask, proxy.Layer())) return;
    if (DistanceToPoint(proxy.shape, center).distance <= radius) found.push_back(proxy.collider);
  };
  statics_.Query(box, wanted, [&](int index) { test(statics_[index]); });
  dynamics_.Query(box, wanted, [&](int index) { test(dynamics_[index]); });
  return found;
}

std::vector<DebugShape> PhysicsWorld::DebugShapes() {
  PrepareQueries();
  std::vector<DebugShape> shapes;
  shapes.reserve(ColliderCount());
  for (const ProxySet* set : {&statics_, &dynamics_}) {
    for (int i = 0; i < set->Size(); ++i) {
      const ColliderProxy& proxy = (*set)[i];
      if (!proxy.Live()) continue;
      shapes.push_back({proxy.shape, proxy.trigger, set == &statics_, proxy.Layer()});
    }
  }
  return shapes;
}

// --- The step ---

void PhysicsWorld::SimulationStep(float dt) {
  if (!(dt > 0.0f)) return;
  ++stepCount_;
  RefreshLayerFilters();
  RefreshStatics(false);
  const bool rebuildMoving = MovingTreeDue();
  if (rebuildMoving) CompactSet(dynamics_);
  GatherBodies(dt);
  GatherShapes(dt, rebuildMoving);
  FindPairs();
  SolveVelocities(dt);
  MoveBodies(dt);
  ProjectPositions();
  SweepFastBodies(dt);
  WriteBack();
  DetectTouches();
  dynamics_.RefitTree();
  syncedFrame_ = world_.GetTime().FrameCount();
  syncedLayers_ = Bvh::kEveryItem;
  DispatchEvents();
}

void PhysicsWorld::GatherBodies(float dt) {
  auto& motions = scratch_->motions;
  motions.resize(bodies_.size());
  for (std::size_t i = 0; i < bodies_.size(); ++i) {
    Rigidbody& body = *bodies_[i];
    auto& state = body.state_;
    StepScratch::Motion& motion = motions[i];
    motion.body = &body;
    motion.lastPush = 0;
    motion.origin = body.Position();
    motion.position = motion.origin;
    motion.kinematic = body.IsKinematic();
    motion.fast = !motion.kinematic && body.IsFast();
    motion.pushable = !motion.kinematic && !motion.fast;
    motion.mass = body.Mass();
    motion.inverseMass = motion.kinematic ? 0.0f : 1.0f / motion.mass;
    Vec3 velocity = state.velocity;
    if (!motion.kinematic) {
      const Vec3 gravity = body.UseGravity() ? settings_.gravity : Vec3{};
      velocity += (gravity + state.pendingForce / motion.mass + state.pendingAcceleration) * dt;
      velocity *= std::max(0.0f, 1.0f - body.Drag() * dt);
    }
    state.pendingForce = {};
    state.pendingAcceleration = {};
    motion.velocity = velocity;
    const Vec3 lastEnd = state.hasSweepStart ? state.sweepStart : motion.origin;
    motion.sweepStart = motion.fast ? lastEnd : motion.origin;
    if (motion.pushable) {
      motion.incoming = velocity;
    } else if (motion.fast) {
      motion.incoming = (motion.origin + velocity * dt - lastEnd) / dt;
    } else {
      motion.incoming = (motion.origin - lastEnd) / dt;
    }
  }
}

void PhysicsWorld::GatherShapes(float dt, bool rebuildMoving) {
  StepScratch& s = *scratch_;
  const auto count = static_cast<std::size_t>(dynamics_.Size());
  s.proxyBody.resize(count);
  s.proxyOffset.resize(count);
  s.bodyFirst.assign(bodies_.size() + 1, 0);
  int live = 0;
  for (std::size_t i = 0; i < count; ++i) {
    ColliderProxy& proxy = dynamics_[static_cast<int>(i)];
    if (!proxy.Live()) {
      s.proxyBody[i] = -1;
      continue;
    }
    ++live;
    const int body = proxy.body->state_.index;
    s.proxyBody[i] = body;
    ++s.bodyFirst[static_cast<std::size_t>(body) + 1];
    const StepScratch::Motion& motion = s.motions[static_cast<std::size_t>(body)];
    proxy.shape = proxy.collider->ComputeWorldShape();
    s.proxyOffset[i] = proxy.shape.center - motion.position;
    const Aabb here = proxy.shape.Bounds();
    Aabb reach = here;
    if (motion.fast) {
      const Aabb start = here.Translated(motion.sweepStart - motion.position);
      reach = start.Swept(motion.position + motion.velocity * dt - motion.sweepStart);
    } else if (motion.pushable) {
      reach = here.Swept(motion.velocity * dt);
    }
    proxy.bounds = reach.Expanded(kBroadMargin);
  }
  for (std::size_t b = 1; b < s.bodyFirst.size(); ++b) s.bodyFirst[b] += s.bodyFirst[b - 1];
  s.bodyProxies.resize(static_cast<std::size_t>(live));
  std::vector<int> fill(s.bodyFirst.begin(), s.bodyFirst.end() - 1);
  for (std::size_t i = 0; i < count; ++i) {
    if (s.proxyBody[i] < 0) continue;
    s.bodyProxies[static_cast<std::size_t>(fill[static_cast<std::size_t>(s.proxyBody[i])]++)] =
        static_cast<int>(i);
  }
  if (!rebuildMoving) {
    dynamics_.RefitTree();
    ++stepsSinceMovingBuild_;
    // Bodies teleported or scattered: a loose tree costs every query more than a rebuild.
    rebuildMoving = dynamics_.TreeLooseness() > kMaxLooseness;
  }
  if (rebuildMoving) {
    // The quick median split pays off over the better trees of the surface area heuristic,
    // which the static set gets.
    dynamics_.RebuildTree(Bvh::Splitting::kMedian);
    stepsSinceMovingBuild_ = 0;
  }
}

void PhysicsWorld::StaticCandidates(int proxy, const Aabb& bounds, Bvh::Filter wanted) {
  StepScratch& s = *scratch_;
  StepScratch::StaticReach& reach = s.staticReach[static_cast<std::size_t>(proxy)];
  if (!reach.valid || reach.wanted != wanted || !reach.box.Contains(bounds)) {
    reach.box = bounds.Expanded(kStaticReachMargin);
    reach.wanted = wanted;
    reach.valid = true;
    reach.found.clear();
    statics_.Query(reach.box, wanted, [&reach](int b) { reach.found.push_back(b); });
    std::sort(reach.found.begin(), reach.found.end());
  }
  // Every static collider the bounds overlap lies in the grown box, so the look-up found it.
  s.candidates.clear();
  for (const int b : reach.found) {
    if (statics_[b].bounds.Overlaps(bounds)) s.candidates.push_back(b);
  }
}

bool PhysicsWorld::MovingTreeDue() const {
  // Refitted boxes loosen as bodies wander, and the untreed tail is tested one by one.
  const int changes = dynamics_.UntreedCount() + dynamics_.RemovedCount();
  return stepsSinceMovingBuild_ >= kRefitSteps || changes * kRebuildChangeShare > dynamics_.Size();
}

int PhysicsWorld::PairKindOf(int a, int b, bool bStatic) const {
  const StepScratch& s = *scratch_;
  const ColliderProxy& proxyA = dynamics_[a];
  const ColliderProxy& proxyB = bStatic ? statics_[b] : dynamics_[b];
  const StepScratch::Motion& motionA = s.MotionOf(a);
  const StepScratch::Motion* motionB = bStatic ? nullptr : &s.MotionOf(b);
  if (proxyA.trigger && proxyB.trigger) return kNoPair;
  if (motionB != nullptr && motionB->body == motionA.body) return kNoPair;
  if (!settings_.LayersCollide(proxyA.Layer(), proxyB.Layer())) return kNoPair;
  if (proxyA.trigger || proxyB.trigger) return static_cast<int>(PairKind::kSensor);
  const bool bFixed = motionB == nullptr || motionB->kinematic;
  if (motionA.kinematic && bFixed) return kNoPair;
  const bool anyFast = motionA.fast || (motionB != nullptr && motionB->fast);
  const bool anyPushable = motionA.pushable || (motionB != nullptr && motionB->pushable);
  return static_cast<int>(!anyFast && anyPushable ? PairKind::kSolved : PairKind::kContact);
}

void PhysicsWorld::GatherCandidates(const ProxySet& set, const Aabb& box, Bvh::Filter wanted) {
  // In the order of the set, not of the tree's walk: the solver's result depends on the order of
  // its pairs, and the trees' shapes must not change the game.
  StepScratch& s = *scratch_;
  s.candidates.clear();
  set.Query(box, wanted, [&s](int b) { s.candidates.push_back(b); });
  std::sort(s.candidates.begin(), s.candidates.end());
}

void PhysicsWorld::FindPairs() {
  StepScratch& s = *scratch_;
  s.pairs.clear();
  s.sweepTargets.clear();
  const int count = dynamics_.Size();
  s.sweepFirst.assign(static_cast<std::size_t>(count), 0);
  s.sweepCount.assign(static_cast<std::size_t>(count), 0);
  if (s.staticChanges != statics_.Changes() || s.movingCompactions != dynamics_.Compactions()) {
    for (StepScratch::StaticReach& reach : s.staticReach) reach.valid = false;
    s.staticChanges = statics_.Changes();
    s.movingCompactions = dynamics_.Compactions();
  }
  s.staticReach.resize(static_cast<std::size_t>(count));
  for (int a = 0; a < count; ++a) {
    const ColliderProxy& proxyA = dynamics_[a];
    s.sweepFirst[static_cast<std::size_t>(a)] = static_cast<int>(s.sweepTargets.size());
    if (!proxyA.Live()) continue;
    const bool sweeps = s.MotionOf(a).fast && !proxyA.trigger;
    // Two triggers never pair, so a trigger looks for solid colliders only.
    const std::uint32_t partners = settings_.layerMasks[static_cast<std::size_t>(proxyA.Layer())];
    const Bvh::Filter wanted = ProxySet::Wanted(partners, proxyA.trigger ? 0 : partners);
    StaticCandidates(a, proxyA.bounds, wanted);
    for (const int b : s.candidates) {
      const int kind = PairKindOf(a, b, true);
      if (kind == kNoPair) continue;
      StepScratch::Pair pair;
      pair.a = a;
      pair.b = b;
      pair.bStatic = true;
      pair.kind = static_cast<PairKind>(kind);
      s.pairs.push_back(pair);
      if (sweeps) {
        s.sweepTargets.push_back(
            {b, true, static_cast<int>(s.pairs.size()) - 1, pair.kind == PairKind::kSensor});
      }
    }
    GatherCandidates(dynamics_, proxyA.bounds, wanted);
    for (const int b : s.candidates) {
      if (b == a || (b < a && !sweeps)) continue;  // each pair once, from its lower index
      const int kind = PairKindOf(a, b, false);
      if (kind == kNoPair) continue;
      int pairIndex = -1;  // a pair from a lower index was made on that one's turn
      if (b > a) {
        StepScratch::Pair pair;
        pair.a = a;
        pair.b = b;
        pair.kind = static_cast<PairKind>(kind);
        s.pairs.push_back(pair);
        pairIndex = static_cast<int>(s.pairs.size()) - 1;
      }
      if (sweeps && !s.MotionOf(b).fast) {
        s.sweepTargets.push_back(
            {b, false, pairIndex, static_cast<PairKind>(kind) == PairKind::kSensor});
      }
    }
    s.sweepCount[static_cast<std::size_t>(a)] =
        static_cast<int>(s.sweepTargets.size()) - s.sweepFirst[static_cast<std::size_t>(a)];
  }
}

void PhysicsWorld::SolveVelocities(float dt) {
  StepScratch& s = *scratch_;
  s.solved.clear();
  for (std::size_t i = 0; i < s.pairs.size(); ++i) {
    StepScratch::Pair& pair = s.pairs[i];
    if (pair.kind != PairKind::kSolved) continue;
    StepScratch::Motion& motionA = s.MotionOf(pair.a);
    StepScratch::Motion* motionB = pair.bStatic ? nullptr : &s.MotionOf(pair.b);
    float weightA = motionA.pushable ? motionA.inverseMass : 0.0f;
    float weightB = motionB != nullptr && motionB->pushable ? motionB->inverseMass : 0.0f;
    if (motionB != nullptr && motionA.pushable && motionB->pushable) {
      if (motionA.mass >= Rigidbody::kYieldMassRatio * motionB->mass) weightA = 0.0f;
      if (motionB->mass >= Rigidbody::kYieldMassRatio * motionA.mass) weightB = 0.0f;
    }
    if (weightA + weightB <= 0.0f) continue;
    const ColliderProxy& a = dynamics_[pair.a];
    const ColliderProxy& b = pair.bStatic ? statics_[pair.b] : dynamics_[pair.b];
    const ShapeContact contact = ComputeContact(
        s.ShapeAt(dynamics_, pair.a), pair.bStatic ? b.shape : s.ShapeAt(dynamics_, pair.b));
    pair.weightA = weightA;
    pair.weightB = weightB;
    pair.normal = contact.normal;
    pair.separation = contact.separation;
    pair.impulse = 0.0f;
    pair.tangentImpulse = {};
    pair.friction = 0.5f * (a.friction + b.friction);
    const Vec3 velocityB = motionB != nullptr ? motionB->velocity : Vec3{};
    const float approach = Vec3::Dot(motionA.velocity - velocityB, contact.normal);
    // Contacts that this step's motion cannot close take no part in the velocity pass; the
    // position pass still watches them.
    pair.approaching = contact.separation + std::min(approach, 0.0f) * dt <= kContactMargin;
    const float bounciness = std::max(a.bounciness, b.bounciness);
    pair.bounceTarget = contact.separation <= kContactMargin && approach < -kBounceThreshold
                            ? -bounciness * approach
                            : 0.0f;
    s.solved.push_back(static_cast<int>(i));
  }
  for (int iteration = 0; iteration < kVelocityIterations; ++iteration) {
    for (const int index : s.solved) {
      StepScratch::Pair& pair = s.pairs[static_cast<std::size_t>(index)];
      if (!pair.approaching) continue;
      StepScratch::Motion& motionA = s.MotionOf(pair.a);
      StepScratch::Motion* motionB = pair.bStatic ? nullptr : &s.MotionOf(pair.b);
      const float inverseWeight = 1.0f / (pair.weightA + pair.weightB);
      const auto relative = [&] {
        return motionA.velocity - (motionB != nullptr ? motionB->velocity : Vec3{});
      };
      const auto apply = [&](const Vec3& impulse) {
        motionA.velocity += impulse * pair.weightA;
        if (motionB != nullptr) motionB->velocity -= impulse * pair.weightB;
      };
      // A gap may close by the end of the step, no more; a contact may not close further, or
      // must part at its bounce speed.
      const float target = pair.bounceTarget > 0.0f ? pair.bounceTarget
                           : pair.separation > 0.0f ? -pair.separation / dt
                                                    : 0.0f;
      const float normalSpeed = Vec3::Dot(relative(), pair.normal);
      const float total = std::max(pair.impulse + (target - normalSpeed) * inverseWeight, 0.0f);
      apply(pair.normal * (total - pair.impulse));
      pair.impulse = total;

      const Vec3 slip = relative();
      const Vec3 tangent = slip - pair.normal * Vec3::Dot(slip, pair.normal);
      Vec3 friction = pair.tangentImpulse - tangent * inverseWeight;
      const float limit = pair.friction * pair.impulse;
      const float frictionSq = friction.SqrLength();
      if (frictionSq > limit * limit) friction *= limit / std::sqrt(frictionSq);
      apply(friction - pair.tangentImpulse);
      pair.tangentImpulse = friction;
    }
  }
}

void PhysicsWorld::MoveBodies(float dt) {
  for (StepScratch::Motion& motion : scratch_->motions) {
    if (motion.pushable) motion.position += motion.velocity * dt;
  }
}

void PhysicsWorld::ProjectPositions() {
  StepScratch& s = *scratch_;
  int pushes = 0;
  for (int iteration = 0; iteration < kPositionIterations; ++iteration) {
    bool moved = false;
    for (const int index : s.solved) {
      StepScratch::Pair& pair = s.pairs[static_cast<std::size_t>(index)];
      const ShapeContact contact =
          ComputeContact(s.ShapeAt(dynamics_, pair.a),
                         pair.bStatic ? statics_[pair.b].shape : s.ShapeAt(dynamics_, pair.b));
      pair.lastContact = contact;
      pair.contactPush = pushes;
      if (contact.separation >= -kSlop) continue;
      const float push = -(contact.separation + kSlop) / (pair.weightA + pair.weightB);
      ++pushes;
      StepScratch::Motion& motionA = s.MotionOf(pair.a);
      motionA.position += contact.normal * (push * pair.weightA);
      motionA.lastPush = pushes;
      if (!pair.bStatic) {
        StepScratch::Motion& motionB = s.MotionOf(pair.b);
        motionB.position -= contact.normal * (push * pair.weightB);
        motionB.lastPush = pushes;
      }
      moved = true;
    }
    if (!moved) break;
  }
}

bool PhysicsWorld::StepScratch::ContactStillHolds(const Pair& pair) {
  // Solved pairs hold no fast body, and only the position pass moves the others after it: a
  // contact it measured with neither body pushed since is the contact at the end of the step.
  if (pair.kind != PairKind::kSolved || pair.contactPush < 0) return false;
  if (MotionOf(pair.a).lastPush > pair.contactPush) return false;
  return pair.bStatic || MotionOf(pair.b).lastPush <= pair.contactPush;
}

void PhysicsWorld::SweepFastBodies(float dt) {
  for (std::size_t bodyIndex = 0; bodyIndex < scratch_->motions.size(); ++bodyIndex) {
    if (scratch_->motions[bodyIndex].fast) SweepBody(bodyIndex, dt);
  }
}

void PhysicsWorld::SweepBody(std::size_t bodyIndex, float dt) {
  StepScratch& s = *scratch_;
  StepScratch::Motion& motion = s.motions[bodyIndex];
  s.sweepRanges.clear();
  for (int k = s.bodyFirst[bodyIndex]; k < s.bodyFirst[bodyIndex + 1]; ++k) {
    const int proxy = s.bodyProxies[static_cast<std::size_t>(k)];
    if (dynamics_[proxy].trigger) continue;
    s.sweepRanges.push_back({proxy, s.sweepFirst[static_cast<std::size_t>(proxy)],
                             s.sweepCount[static_cast<std::size_t>(proxy)],
                             dynamics_[proxy].bounds});
  }
  Vec3 position = motion.sweepStart;
  Vec3 remaining = motion.position + motion.velocity * dt - position;
  for (int iteration = 0; iteration < kSweepIterations; ++iteration) {
    const float length = remaining.Length();
    if (length < 1e-6f) break;
    const Vec3 direction = remaining / length;
    if (!FirstStrike(position, direction, length)) {
      ReportCrossings(position, direction, length);
      position += remaining;
      break;
    }
    const StepScratch::Strike& struck = s.strike;
    const float advance = std::max(struck.hit.distance - kSkin, 0.0f);
    ReportCrossings(position, direction, advance);
    position += direction * advance;
    const ColliderProxy& mover = dynamics_[struck.proxy];
    const ColliderProxy& other =
        struck.target.isStatic ? statics_[struck.target.index] : dynamics_[struck.target.index];
    const Vec3 normal = struck.hit.normal;
    s.touches.push_back({PairKey(mover.id, other.id), struck.proxy, struck.target.index,
                         struck.target.isStatic, false, struck.hit.point, normal});
    if (struck.target.pair >= 0)
      s.pairs[static_cast<std::size_t>(struck.target.pair)].struck = true;
    const float normalSpeed = Vec3::Dot(motion.velocity, normal);
    if (normalSpeed < 0.0f) {
      const float bounciness = std::max(mover.bounciness, other.bounciness);
      motion.velocity -= normal * (normalSpeed * (1.0f + bounciness));
      const Vec3 tangent = motion.velocity - normal * Vec3::Dot(motion.velocity, normal);
      const float tangentSpeed = tangent.Length();
      const float slowdown = 0.5f * (mover.friction + other.friction) * -normalSpeed;
      if (tangentSpeed > 0.0f) motion.velocity -= tangent * std::min(1.0f, slowdown / tangentSpeed);
    }
    // What is left of the step goes on along the surface, at the velocity the body has
    // after the strike: the game's own moves of the transform stop where they struck.
    Vec3 rest = motion.velocity * (dt * (length - advance) / length);
    const float into = Vec3::Dot(rest, normal);
    if (into < 0.0f) rest -= normal * into;
    remaining = rest;
    if (iteration + 1 < kSweepIterations) WidenSweepTargets(position, remaining);
  }
  motion.position = position;
}

template <typename Visit>
void PhysicsWorld::VisitSweepProbes(const Vec3& position, bool sensors, Visit&& visit) {
  StepScratch& s = *scratch_;
  for (const StepScratch::SweepRange& range : s.sweepRanges) {
    std::array<Probe, 3> probes;
    const int probeCount = ProbesOf(dynamics_[range.proxy].shape, probes);
    const Vec3 center = position + s.proxyOffset[static_cast<std::size_t>(range.proxy)];
    for (int t = range.first; t < range.first + range.count; ++t) {
      const StepScratch::SweepTarget target = s.sweepTargets[static_cast<std::size_t>(t)];
      if (target.sensor != sensors) continue;
      if (target.pair >= 0 && sensors && s.pairs[static_cast<std::size_t>(target.pair)].struck) {
        continue;
      }
      const WorldShape shape =
          target.isStatic ? statics_[target.index].shape : s.ShapeAt(dynamics_, target.index);
      for (int p = 0; p < probeCount; ++p) {
        const Probe& probe = probes[static_cast<std::size_t>(p)];
        if (visit(range.proxy, target, shape, center + probe.offset, probe.radius)) break;
      }
    }
  }
}

bool PhysicsWorld::FirstStrike(const Vec3& position, const Vec3& direction, float length) {
  StepScratch::Strike& strike = scratch_->strike;
  strike.proxy = -1;
  float best = length;
  VisitSweepProbes(position, false,
                   [&](int proxy, const StepScratch::SweepTarget& target, const WorldShape& shape,
                       const Vec3& start, float radius) {
                     ShapeHit hit;
                     if (SpherecastShape(shape, start, radius, direction, best, hit,
                                         kFastSkipFraction * radius) &&
                         (strike.proxy < 0 || hit.distance < best)) {
                       best = hit.distance;
                       strike.proxy = proxy;
                       strike.target = target;
                       strike.hit = hit;
                     }
                     return false;
                   });
  return strike.proxy >= 0;
}

void PhysicsWorld::ReportCrossings(const Vec3& position, const Vec3& direction, float length) {
  StepScratch& s = *scratch_;
  VisitSweepProbes(position, true,
                   [&](int proxy, const StepScratch::SweepTarget& target, const WorldShape& shape,
                       const Vec3& start, float radius) {
                     ShapeHit hit;
                     // Inside at the start, or in before the end: the way ran through it.
                     const bool met =
                         DistanceToPoint(shape, start).distance < radius ||
                         (SpherecastShape(shape, start, radius, direction, length, hit) &&
                          hit.distance < length);
                     if (!met) return false;
                     const ColliderProxy& other =
                         target.isStatic ? statics_[target.index] : dynamics_[target.index];
                     s.touches.push_back({PairKey(dynamics_[proxy].id, other.id),
                                          proxy,
                                          target.index,
                                          target.isStatic,
                                          true,
                                          start,
                                          {}});
                     if (target.pair >= 0) {
                       s.pairs[static_cast<std::size_t>(target.pair)].struck = true;
                     }
                     return true;
                   });
}

void PhysicsWorld::WidenSweepTargets(const Vec3& position, const Vec3& remaining) {
  StepScratch& s = *scratch_;
  for (StepScratch::SweepRange& range : s.sweepRanges) {
    WorldShape shape = dynamics_[range.proxy].shape;
    shape.center = position + s.proxyOffset[static_cast<std::size_t>(range.proxy)];
    const Aabb way = shape.Bounds().Swept(remaining).Expanded(kBroadMargin);
    if (range.box.Contains(way)) continue;
    range.first = static_cast<int>(s.sweepTargets.size());
    AddSweepTargets(range.proxy, way);
    range.count = static_cast<int>(s.sweepTargets.size()) - range.first;
    range.box = way;
  }
}

void PhysicsWorld::AddSweepTargets(int proxy, const Aabb& box) {
  StepScratch& s = *scratch_;
  const std::uint32_t partners =
      settings_.layerMasks[static_cast<std::size_t>(dynamics_[proxy].Layer())];
  const Bvh::Filter wanted = ProxySet::Wanted(partners, partners);
  GatherCandidates(statics_, box, wanted);
  for (const int b : s.candidates) {
    const int kind = PairKindOf(proxy, b, true);
    if (kind == kNoPair) continue;
    s.sweepTargets.push_back({b, true, -1, static_cast<PairKind>(kind) == PairKind::kSensor});
  }
  GatherCandidates(dynamics_, box, wanted);
  for (const int b : s.candidates) {
    if (b == proxy || s.MotionOf(b).fast) continue;
    const int kind = PairKindOf(proxy, b, false);
    if (kind == kNoPair) continue;
    s.sweepTargets.push_back({b, false, -1, static_cast<PairKind>(kind) == PairKind::kSensor});
  }
}

void PhysicsWorld::WriteBack() {
  StepScratch& s = *scratch_;
  for (StepScratch::Motion& motion : s.motions) {
    Rigidbody& body = *motion.body;
    if (!motion.kinematic) {
      if (!(motion.position == motion.origin)) body.GetTransform().SetPosition(motion.position);
      body.state_.velocity = motion.velocity;
    }
    body.state_.sweepStart = motion.position;
    body.state_.hasSweepStart = true;
  }
  for (int i = 0; i < dynamics_.Size(); ++i) {
    ColliderProxy& proxy = dynamics_[i];
    if (!proxy.Live()) continue;
    proxy.shape.center = s.MotionOf(i).position + s.proxyOffset[static_cast<std::size_t>(i)];
    proxy.bounds = proxy.shape.Bounds();
  }
}

void PhysicsWorld::DetectTouches() {
  StepScratch& s = *scratch_;
  // Sweep strikes are already in the list; they come first and win over the same pair below,
  // so a struck pair's contact need not be measured.
  for (const StepScratch::Pair& pair : s.pairs) {
    if (pair.struck) continue;
    const ColliderProxy& a = dynamics_[pair.a];
    const ColliderProxy& b = pair.bStatic ? statics_[pair.b] : dynamics_[pair.b];
    if (!a.bounds.Expanded(kContactMargin).Overlaps(b.bounds)) continue;
    const ShapeContact contact =
        s.ContactStillHolds(pair) ? pair.lastContact : ComputeContact(a.shape, b.shape);
    const bool sensor = pair.kind == PairKind::kSensor;
    const bool touching = sensor ? contact.separation < 0.0f : contact.separation <= kContactMargin;
    if (!touching) continue;
    s.touches.push_back(
        {PairKey(a.id, b.id), pair.a, pair.b, pair.bStatic, sensor, contact.point, contact.normal});
  }
  SortStably(s.touches, [](const StepScratch::Touch& x, const StepScratch::Touch& y) {
    return x.key < y.key;
  });
  s.keys.clear();
  // Both lists are in key order: one walk along the old list finds which touches are new.
  auto before = touching_.begin();
  for (const StepScratch::Touch& touch : s.touches) {
    if (!s.keys.empty() && s.keys.back() == touch.key) continue;
    s.keys.push_back(touch.key);
    while (before != touching_.end() && *before < touch.key) ++before;
    if (before != touching_.end() && *before == touch.key) continue;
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
  touching_.swap(s.keys);
  s.touches.clear();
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
    Contact forA;
    forA.collider = b.collider;
    forA.rigidbody = b.collider->AttachedRigidbody();
    forA.gameObject = &b.collider->BodyObject();
    forA.thisCollider = a.collider;
    forA.point = event.point;
    forA.normal = event.normal;
    forA.relativeVelocity = event.velocityA - event.velocityB;
    notifySide(a, [&forA](Component& c) { c.OnContactEnter(forA); });
    a = party(event.a, event.idA, false);
    b = party(event.b, event.idB, false);
    if (a.collider == nullptr || b.collider == nullptr) continue;
    Contact forB;
    forB.collider = a.collider;
    forB.rigidbody = a.collider->AttachedRigidbody();
    forB.gameObject = &a.collider->BodyObject();
    forB.thisCollider = b.collider;
    forB.point = event.point;
    forB.normal = -event.normal;
    forB.relativeVelocity = event.velocityB - event.velocityA;
    notifySide(b, [&forB](Component& c) { c.OnContactEnter(forB); });
  }
}

}  // namespace eng
