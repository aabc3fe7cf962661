// The step's broad phase: the moving shapes and their tree, and the pairs that may meet.

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/physics_world_internal.h"
#include "engine/physics/rigidbody.h"

namespace eng {

using namespace physics_internal;

void PhysicsWorld::GatherShapes(float dt) {
  StepScratch& s = *scratch_;
  const auto count = static_cast<std::size_t>(dynamics_.Size());
  s.proxyBody.resize(count);
  s.proxyOffset.resize(count);
  s.proxyFilter.resize(count);
  s.proxyWanted.resize(count);
  s.proxyShapeBounds.resize(count);
  s.bodyFirst.assign(bodies_.size() + 1, 0);
  int live = 0;
  for (std::size_t i = 0; i < count; ++i) {
    ColliderProxy& proxy = dynamics_[static_cast<int>(i)];
    s.proxyFilter[i] = ProxySet::FilterOf(proxy);
    if (!proxy.Live()) {
      s.proxyBody[i] = -1;
      s.proxyWanted[i] = 0;
      continue;
    }
    s.proxyWanted[i] = WantedBy(proxy);
    ++live;
    const int body = proxy.body->state_.index;
    s.proxyBody[i] = body;
    ++s.bodyFirst[static_cast<std::size_t>(body) + 1];
    const StepScratch::Motion& motion = s.motions[static_cast<std::size_t>(body)];
    // Between steps a moving collider's bounds are its shape's.
    Aabb here = proxy.bounds;
    if (!ShapeAtPose(proxy)) {
      proxy.shape = proxy.collider->ComputeWorldShape();
      proxy.poseVersion = proxy.collider->GetTransform().PoseVersion();
      proxy.shapeAtPose = true;
      here = proxy.shape.Bounds();
    }
    s.proxyOffset[i] = proxy.shape.center - motion.position;
    s.proxyShapeBounds[i] = here;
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
  std::vector<int>& fill = s.bodyFill;
  fill.assign(s.bodyFirst.begin(), s.bodyFirst.end() - 1);
  for (std::size_t i = 0; i < count; ++i) {
    if (s.proxyBody[i] < 0) continue;
    s.bodyProxies[static_cast<std::size_t>(fill[static_cast<std::size_t>(s.proxyBody[i])]++)] =
        static_cast<int>(i);
  }
  s.overlaps.Find(
      dynamics_.Size(), [this](int i) -> const Aabb& { return dynamics_[i].bounds; },
      [&s](int i) { return s.proxyFilter[static_cast<std::size_t>(i)]; },
      [&s](int i) { return s.proxyWanted[static_cast<std::size_t>(i)]; });
}

Bvh::Filter PhysicsWorld::WantedBy(const ColliderProxy& proxy) const {
  // Two triggers never pair, so a trigger looks for solid colliders only.
  const std::uint32_t partners = settings_.layerMasks[static_cast<std::size_t>(proxy.Layer())];
  return ProxySet::Wanted(partners, proxy.trigger ? 0 : partners);
}

void PhysicsWorld::StepScratch::StaticReach::LookUp(const ProxySet& statics, const Aabb& around,
                                                    Bvh::Filter filter) {
  box = around.Expanded(kStaticReachMargin);
  wanted = filter;
  valid = true;
  filtered = false;
  found.clear();
  statics.Query(box, filter, [this](int b) { found.push_back(b); });
  std::sort(found.begin(), found.end());
}

std::span<const int> PhysicsWorld::StaticCandidates(int proxy, const Aabb& bounds,
                                                    Bvh::Filter wanted) {
  StepScratch::StaticReach& reach = scratch_->staticReach[static_cast<std::size_t>(proxy)];
  const bool current = reach.valid && reach.wanted == wanted;
  // A collider at rest has the bounds, and so the candidates, of the last step; the grown box
  // held them then.
  if (current && reach.filtered && SameBits(reach.bounds.min, bounds.min) &&
      SameBits(reach.bounds.max, bounds.max)) {
    return reach.candidates;
  }
  if (!current || !reach.box.Contains(bounds)) reach.LookUp(statics_, bounds, wanted);
  reach.bounds = bounds;
  reach.filtered = true;
  // Every static collider the bounds overlap lies in the grown box, so the look-up found it.
  reach.candidates.clear();
  for (const int b : reach.found) {
    if (statics_[b].bounds.Overlaps(bounds)) reach.candidates.push_back(b);
  }
  return reach.candidates;
}

namespace {

// Drops the entries of removed colliders from a list kept per moving collider, as compacting the
// set does; entries past the list's end belong to colliders added since, which have none.
template <typename Entry>
void CompactAlong(const ProxySet& set, std::vector<Entry>& entries) {
  std::size_t write = 0;
  const std::size_t kept = std::min(entries.size(), static_cast<std::size_t>(set.Size()));
  for (std::size_t read = 0; read < kept; ++read) {
    if (!set[static_cast<int>(read)].Live()) continue;
    if (write != read) entries[write] = std::move(entries[read]);
    ++write;
  }
  entries.resize(write);
}

}  // namespace

void PhysicsWorld::CompactMovingSet() {
  StepScratch& s = *scratch_;
  // Lists kept since an earlier compaction than the last are dropped whole by the step.
  const bool inStep = s.movingCompactions == dynamics_.Compactions();
  if (inStep && dynamics_.RemovedCount() > 0) {
    CompactAlong(dynamics_, s.staticReach);
    CompactAlong(dynamics_, s.solverContacts);
    CompactAlong(dynamics_, s.touchContacts);
  }
  CompactSet(dynamics_);
  if (inStep) s.movingCompactions = dynamics_.Compactions();
}

bool PhysicsWorld::MovingTreeDue() const {
  // Refitted boxes loosen as bodies wander, and the untreed tail is tested one by one.
  const int changes = dynamics_.UntreedCount() + dynamics_.RemovedCount();
  return stepsSinceMovingBuild_ >= kRefitSteps || changes * kRebuildChangeShare > dynamics_.Size();
}

void PhysicsWorld::UpdateMovingTree() {
  if (!movingTreeStale_) return;
  movingTreeStale_ = false;
  if (!MovingTreeDue()) {
    dynamics_.RefitTree();
    // Bodies teleported or scattered: a loose tree costs every query more than a rebuild.
    if (dynamics_.TreeLooseness() <= kMaxLooseness) return;
  }
  // The quick median split pays off over the better trees of the surface area heuristic,
  // which the static set gets.
  dynamics_.RebuildTree(Bvh::Splitting::kMedian);
  stepsSinceMovingBuild_ = 0;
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
  if (&set == &dynamics_) {
    // The step leaves the moving tree behind its boxes; the sweep holds them.
    s.overlaps.ForEachOverlapping(box, [&s, wanted](int b) {
      if ((s.proxyFilter[static_cast<std::size_t>(b)] & wanted) != 0) s.candidates.push_back(b);
    });
  } else {
    set.Query(box, wanted, [&s](int b) { s.candidates.push_back(b); });
  }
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
  // A static shape changed outside the set's count shows in the stale tree.
  if (staticTreeStale_ || s.contactStatics != statics_.Changes()) {
    ++s.contactEpoch;
    s.contactStatics = statics_.Changes();
  }
  s.solverContacts.resize(static_cast<std::size_t>(count));
  s.touchContacts.resize(static_cast<std::size_t>(count));
  for (int a = 0; a < count; ++a) {
    const ColliderProxy& proxyA = dynamics_[a];
    s.sweepFirst[static_cast<std::size_t>(a)] = static_cast<int>(s.sweepTargets.size());
    if (!proxyA.Live()) continue;
    const bool sweeps = s.MotionOf(a).fast && !proxyA.trigger;
    const Bvh::Filter wanted = s.proxyWanted[static_cast<std::size_t>(a)];
    for (const int b : StaticCandidates(a, proxyA.bounds, wanted)) {
      const int kind = PairKindOf(a, b, true);
      if (kind == kNoPair) continue;
      StepScratch::Pair& pair = s.pairs.emplace_back();
      pair.a = a;
      pair.b = b;
      pair.bStatic = true;
      pair.kind = static_cast<PairKind>(kind);
      if (sweeps) {
        s.sweepTargets.push_back(
            {b, true, static_cast<int>(s.pairs.size()) - 1, pair.kind == PairKind::kSensor});
      }
    }
    for (const int b : s.overlaps.Partners(a)) {
      if ((s.proxyFilter[static_cast<std::size_t>(b)] & wanted) == 0) continue;
      if (b < a && !sweeps) continue;  // each pair once, from its lower index
      const int kind = PairKindOf(a, b, false);
      if (kind == kNoPair) continue;
      int pairIndex = -1;  // a pair from a lower index was made on that one's turn
      if (b > a) {
        StepScratch::Pair& pair = s.pairs.emplace_back();
        pair.a = a;
        pair.b = b;
        pair.kind = static_cast<PairKind>(kind);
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

}  // namespace eng
