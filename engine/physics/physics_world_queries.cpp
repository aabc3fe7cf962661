// Ray, sphere-sweep and overlap queries, and bringing the shapes and trees up to date for them.

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/physics_world_internal.h"
#include "engine/physics/shape_cast.h"
#include "engine/physics/sphere_sweep.h"
#include "engine/scene/world.h"

namespace eng {

using namespace physics_internal;

namespace {

// A direction of exactly unit length (straight down, or one the caller normalized) has length 1
// and divides by it to itself, bit for bit: only other directions need the square root and the
// divisions.
Vec3 UnitOf(const Vec3& direction) {
  return direction.SqrLength() == 1.0f ? direction : direction.Normalized();
}

}  // namespace

// --- Queries ---

void PhysicsWorld::RefreshStatics(bool force) {
  // A collider's own change (its size, its trigger flag) already wrote the proxy's shape; the tree
  // must still follow it, even when the step's refresh comes before the next query's.
  bool changed = force || staticTreeStale_ || statics_.Changed();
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
    if ((ProxySet::FilterOf(proxy) & layers) == 0 || ShapeAtPose(proxy)) continue;
    proxy.shape = proxy.collider->ComputeWorldShape();
    const Aabb bounds = proxy.shape.Bounds();
    proxy.poseVersion = proxy.collider->GetTransform().PoseVersion();
    proxy.shapeAtPose = true;
    // A transform written back with the position it had moves nothing in the tree.
    if (SameBits(bounds.min, proxy.bounds.min) && SameBits(bounds.max, proxy.bounds.max)) continue;
    proxy.bounds = bounds;
    movingTreeStale_ = true;
  }
}

void PhysicsWorld::LayerChanged(GameObject& /*object*/) { layersStale_ = true; }

void PhysicsWorld::RefreshLayerFilters() {
  if (!layersStale_) return;
  statics_.RefitTree();
  // The moving set's filters come with its next refit or rebuild.
  syncedFrame_ = -1;
  movingTreeStale_ = true;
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
  if (missing != 0) {
    SyncDynamicShapes(missing);
    syncedLayers_ |= missing;
  }
  UpdateMovingTree();
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                           float maxDistance, std::uint32_t layerMask) {
  const Vec3 unit = UnitOf(direction);
  if (unit.SqrLength() == 0.0f || !(maxDistance >= 0.0f)) return false;
  return CastAlong<true>(
      origin, unit, 0.0f, hit, maxDistance, layerMask,
      [&origin, &unit](const WorldShape& shape, float limit, ShapeHit& shapeHit) {
        return RaycastShape(shape, origin, unit, limit, shapeHit);
      });
}

bool PhysicsWorld::SphereCast(const Vec3& origin, float radius, const Vec3& direction,
                              RaycastHit& hit, float maxDistance, std::uint32_t layerMask) {
  if (!(radius > 0.0f)) {
    return radius == 0.0f && Raycast(origin, direction, hit, maxDistance, layerMask);
  }
  const Vec3 unit = UnitOf(direction);
  if (unit.SqrLength() == 0.0f || !(maxDistance >= 0.0f)) return false;
  return CastAlong<false>(
      origin, unit, radius, hit, maxDistance, layerMask,
      [&origin, &unit, radius](const WorldShape& shape, float limit, ShapeHit& shapeHit) {
        return SpherecastShape(shape, origin, radius, unit, limit, shapeHit);
      });
}

template <bool kSideBySide, typename StrikeShape>
bool PhysicsWorld::CastAlong(const Vec3& origin, const Vec3& unit, float inflate, RaycastHit& hit,
                             float maxDistance, std::uint32_t layerMask,
                             StrikeShape&& strikeShape) {
  const bool seeTriggers = settings_.queriesHitTriggers;
  const Bvh::Filter wanted = ProxySet::Wanted(layerMask, seeTriggers ? layerMask : 0);
  PrepareQueries(wanted);
  const Bvh::WideSlabs slabs(origin, unit, inflate);
  QueryMemo::Found found;
  found.limit = maxDistance;
  // The walks offer only entries whose filter `wanted` matches, and the filters are current
  // after PrepareQueries: a solid entry's layer is in layerMask, a trigger's too and triggers are
  // seen. Asking again would read each entry's object for nothing.
  // The shape tests write their hit only when they strike, so a strike lands in `into` at once: a
  // copy from a local, written field by field and read back whole, would stall.
  const auto testInto = [&strikeShape](QueryMemo::Found& into, const ProxySet& set) {
    return [&strikeShape, &into, &set](int index, float& limit) {
      const ColliderProxy& proxy = set[index];
      if (strikeShape(proxy.shape, limit, into.hit)) {
        limit = into.hit.distance;
        into.proxy = &proxy;
      }
    };
  };
  QueryMemo::Entry* memo = nullptr;
  if (memoizeQueries_) {
    memo = &memo_.SlotFor(
        QueryMemo::Key::Of(origin, unit, inflate, maxDistance, layerMask, seeTriggers));
  }
  if (memo != nullptr && memo->Holds(statics_.Changes())) {
    found = memo->afterStatics;
  } else if constexpr (!kSideBySide) {
    statics_.CastRay(slabs, found.limit, wanted, testInto(found, statics_));
    if (memo != nullptr) memo->Keep(statics_.Changes(), found);
  } else {
    // A ray's shape tests are short, and its walks mostly wait on their loads: the two sets'
    // walks side by side keep the core busy. (A sphere's tests are long, and it gains nothing.)
    // The moving set is walked within the nearer of its own hit and the static set's hit so far,
    // rather than within the static set's final hit as when walked after it (so it is when the
    // memo answers for the static set). It strikes the same at and within that final hit: the
    // pruning of a walk skips only what lies beyond its limit, and a shape's test depends on the
    // limit only in turning down what lies beyond it. Of equally near hits the moving set's
    // wins, as the later walk's does.
    QueryMemo::Found moving;
    moving.limit = maxDistance;
    ProxySet::CastRayBoth(slabs, wanted, statics_, found.limit, testInto(found, statics_),
                          dynamics_, moving.limit, testInto(moving, dynamics_));
    if (memo != nullptr) memo->Keep(statics_.Changes(), found);
    if (moving.proxy != nullptr && !(moving.hit.distance > found.limit)) found = moving;
    return ReportFound(found, hit);
  }
  // The moving set changes at every step and whenever the game moves a body, so its part is
  // walked every time.
  dynamics_.CastRay(slabs, found.limit, wanted, testInto(found, dynamics_));
  return ReportFound(found, hit);
}

bool PhysicsWorld::ReportFound(const QueryMemo::Found& found, RaycastHit& hit) {
  if (found.proxy == nullptr) return false;
  hit.point = found.hit.point;
  hit.normal = found.hit.normal;
  hit.distance = found.hit.distance;
  hit.collider = found.proxy->collider;
  hit.gameObject = found.proxy->object;
  hit.rigidbody = found.proxy->body;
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

}  // namespace eng
