// Fast bodies swept along their way through the step.

#include <algorithm>
#include <array>

#include "engine/physics/physics_world.h"
#include "engine/physics/physics_world_internal.h"
#include "engine/physics/shape_cast.h"
#include "engine/physics/sphere_sweep.h"

namespace eng {
namespace {

// Spheres a fast body's collider is swept as: the sphere itself, a capsule's end spheres (and its
// middle when the ends leave a gap), a box's inscribed sphere. Thin walls cannot slip between
// them, though a box or capsule may stop with its edge a little into what it struck.
using Probe = physics_internal::SweepProbe;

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

}  // namespace

using namespace physics_internal;

void PhysicsWorld::SweepFastBodies(float dt) {
  for (std::size_t bodyIndex = 0; bodyIndex < scratch_->motions.size(); ++bodyIndex) {
    if (scratch_->motions[bodyIndex].fast) SweepBody(bodyIndex, dt);
  }
}

void PhysicsWorld::SweepBody(std::size_t bodyIndex, float dt) {
  StepScratch& s = *scratch_;
  StepScratch::Motion& motion = s.motions[bodyIndex];
  s.sweepRanges.clear();
  s.sweepSensors = 0;
  for (int k = s.bodyFirst[bodyIndex]; k < s.bodyFirst[bodyIndex + 1]; ++k) {
    const int proxy = s.bodyProxies[static_cast<std::size_t>(k)];
    if (dynamics_[proxy].trigger) continue;
    StepScratch::SweepRange& range = s.sweepRanges.emplace_back();
    range.proxy = proxy;
    range.first = s.sweepFirst[static_cast<std::size_t>(proxy)];
    range.count = s.sweepCount[static_cast<std::size_t>(proxy)];
    range.sensors = s.SensorsAmongSweepTargets(range.first, range.count);
    s.sweepSensors += range.sensors;
    range.box = dynamics_[proxy].bounds;
    range.probeCount = ProbesOf(dynamics_[proxy].shape, range.probes);
  }
  Vec3 position = motion.sweepStart;
  Vec3 remaining = motion.position + motion.velocity * dt - position;
  for (int iteration = 0; iteration < kSweepIterations; ++iteration) {
    const float length = remaining.Length();
    if (length < 1e-6f) break;
    // Only a way that goes on needs what lies along it: most strikes stop the body dead.
    if (iteration > 0) WidenSweepTargets(position, remaining);
    const Vec3 direction = remaining / length;
    if (!FirstStrike(position, direction, length)) {
      if (s.sweepSensors > 0) ReportCrossings(position, direction, length);
      position += remaining;
      break;
    }
    const StepScratch::Strike& struck = s.strike;
    const float advance = std::max(struck.hit.distance - kSkin, 0.0f);
    if (s.sweepSensors > 0) ReportCrossings(position, direction, advance);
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
  }
  motion.position = position;
}

template <typename Visit>
void PhysicsWorld::VisitSweepProbes(const Vec3& position, bool sensors, Visit&& visit) {
  StepScratch& s = *scratch_;
  for (const StepScratch::SweepRange& range : s.sweepRanges) {
    if ((sensors ? range.sensors : range.count - range.sensors) == 0) continue;
    const Vec3 center = position + s.proxyOffset[static_cast<std::size_t>(range.proxy)];
    for (int t = range.first; t < range.first + range.count; ++t) {
      const StepScratch::SweepTarget target = s.sweepTargets[static_cast<std::size_t>(t)];
      if (target.sensor != sensors) continue;
      if (target.pair >= 0 && sensors && s.pairs[static_cast<std::size_t>(target.pair)].struck) {
        continue;
      }
      // A static target's shape is read in place; only a moving one's is made, where the step
      // has it now.
      const auto visitProbes = [&](const WorldShape& shape) {
        for (int p = 0; p < range.probeCount; ++p) {
          const Probe& probe = range.probes[static_cast<std::size_t>(p)];
          if (visit(range.proxy, target, shape, center + probe.offset, probe.radius)) return;
        }
      };
      if (target.isStatic) {
        visitProbes(statics_[target.index].shape);
      } else {
        visitProbes(s.ShapeAt(dynamics_, target.index));
      }
    }
  }
}

bool PhysicsWorld::FirstStrike(const Vec3& position, const Vec3& direction, float length) {
  StepScratch::Strike& strike = scratch_->strike;
  strike.proxy = -1;
  float best = length;
  // One for every test: a shape test writes it only when it strikes, and then it is copied.
  ShapeHit hit;
  VisitSweepProbes(position, false,
                   [&](int proxy, const StepScratch::SweepTarget& target, const WorldShape& shape,
                       const Vec3& start, float radius) {
                     // Most static targets, gathered for the whole step's way, lie beside what
                     // is left of it; a moving one's bounds are the step's start's, not now's.
                     if (target.isStatic && !SweepMayReach(statics_[target.index].bounds, start,
                                                           radius, direction, best)) {
                       return false;
                     }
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
    s.sweepSensors -= range.sensors;
    range.sensors = s.SensorsAmongSweepTargets(range.first, range.count);
    s.sweepSensors += range.sensors;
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

}  // namespace eng
