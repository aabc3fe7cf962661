#pragma once

// What the physics world's source files share: the step's tuning and its scratch state. Only
// those files include it.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/same_bits.h"
#include "engine/physics/collider.h"
#include "engine/physics/overlap_sweep.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/shape_cast.h"
#include "engine/physics/shape_contact.h"
#include "engine/scene/component.h"

namespace eng::physics_internal {

// Broad-phase boxes are grown by this much, so that the pushes of the position pass and the
// contact margin stay inside the pairs found before them.
inline constexpr float kBroadMargin = 0.05f;
// How far a moving collider may stray before its static partners are looked up again: a fast
// body covers a unit or two a step, and a list grown a little wider costs less than a look-up.
inline constexpr float kStaticReachMargin = 2.0f;
// Penetration left in place: a resting body stays this deep, and so keeps touching.
inline constexpr float kSlop = 0.002f;
// A fast body stops this far short of what it strikes.
inline constexpr float kSkin = 0.002f;
inline constexpr int kVelocityIterations = 6;
inline constexpr int kPositionIterations = 3;
// A fast body that strikes something slides on along it, at most this many times a step.
inline constexpr int kSweepIterations = 3;
// Approach speeds below this (units per second) never bounce: resting bodies stay at rest.
inline constexpr float kBounceThreshold = 1.0f;
// A fast body's sweep ignores what its probe sphere already overlaps by more than this fraction
// of its radius: a blast sphere grown into the floor, a bullet born inside a wall.
inline constexpr float kFastSkipFraction = 0.25f;
// The moving set's tree, which only the queries read, is refitted between rebuilds; it is rebuilt
// after this many steps, or when more than one entry in this many was added or removed since.
// The looseness below is what mostly calls for a rebuild: a tree refitted as a crowd stays
// together serves the queries as well as a new one. Bullets come and go all the time, and the
// queries step over a short untreed tail and a few empty slots for less than rebuilds cost.
inline constexpr int kRefitSteps = 32;
inline constexpr int kRebuildChangeShare = 4;
// ... or when a refit has grown its inner boxes by this much: bodies teleported or scattered.
inline constexpr float kMaxLooseness = 1.3f;

enum class PairKind : std::uint8_t { kSensor, kContact, kSolved };
inline constexpr int kNoPair = -1;

inline std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
  return a < b ? (std::uint64_t{a} << 32) | b : (std::uint64_t{b} << 32) | a;
}

// The proxy's shape is the collider's at its transform's current pose.
inline bool ShapeAtPose(const ColliderProxy& proxy) {
  return proxy.shapeAtPose && proxy.poseVersion == proxy.collider->GetTransform().PoseVersion();
}

inline bool InMask(std::uint32_t mask, int layer) { return ((mask >> layer) & 1u) != 0; }

// Bit for bit, so that a zero's sign counts too, in all that a contact reads of the shape's kind.
inline bool SameContactShape(const WorldShape& a, const WorldShape& b) {
  if (a.type != b.type || !SameBits(a.center, b.center)) return false;
  switch (a.type) {
    case ShapeType::kSphere:
      return SameBits(a.radius, b.radius);
    case ShapeType::kCapsule:
      return SameBits(a.radius, b.radius) && SameBits(a.halfSegment, b.halfSegment) &&
             SameBits(a.axis, b.axis);
    case ShapeType::kBox:
      return SameBits(a.halfExtents, b.halfExtents) && SameBits(a.axes[0], b.axes[0]) &&
             SameBits(a.axes[1], b.axes[1]) && SameBits(a.axes[2], b.axes[2]);
  }
  return false;
}

// A sphere a fast body's collider is swept as, at its offset from the collider's centre.
struct SweepProbe {
  Vec3 offset;
  float radius = 0.0f;
};

}  // namespace eng::physics_internal

namespace eng {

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
    physics_internal::PairKind kind = physics_internal::PairKind::kContact;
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
  // One moving collider of the body being swept: where its targets lie in sweepTargets, how many
  // of them are triggers, the box they were gathered in and the collider's probes.
  struct SweepRange {
    int proxy = 0;
    int first = 0;
    int count = 0;
    int sensors = 0;
    Aabb box;
    std::array<physics_internal::SweepProbe, 3> probes;
    int probeCount = 0;
  };
  struct Strike {
    int proxy = -1;
    SweepTarget target;
    ShapeHit hit;
  };
  // The static colliders a moving one may meet: those a look-up found in a box grown around it.
  // Good for as long as its bounds stay inside that box, the static set stands still and the
  // layers it wants are the same. Of those, the ones its bounds overlapped when last filtered.
  struct StaticReach {
    Aabb box;
    Bvh::Filter wanted = 0;
    std::vector<int> found;
    bool valid = false;
    Aabb bounds;
    std::vector<int> candidates;
    bool filtered = false;

    // Looks up the colliders of `statics` in a box grown around `around`.
    void LookUp(const ProxySet& statics, const Aabb& around, Bvh::Filter filter);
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
  // Per moving collider: its body's index, its shape centre's offset from the body, its layer
  // filter and the filter of what it may pair with.
  std::vector<int> proxyBody;
  std::vector<Vec3> proxyOffset;
  std::vector<Bvh::Filter> proxyFilter;
  std::vector<Bvh::Filter> proxyWanted;
  // Per moving collider, its shape's bounds when the step began.
  std::vector<Aabb> proxyShapeBounds;
  // The moving colliders' broad-phase boxes that overlap, from GatherShapes until WriteBack.
  OverlapSweep overlaps;
  // Per body, its moving colliders: bodyProxies[bodyFirst[i], bodyFirst[i + 1]).
  std::vector<int> bodyFirst;
  std::vector<int> bodyProxies;
  // Room for filling bodyProxies: where each body's next collider goes.
  std::vector<int> bodyFill;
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
  // The triggers among all the swept body's targets: with none, nothing is met on the way.
  int sweepSensors = 0;
  Strike strike;
  // Per moving collider, the last contact measured between it and a static one, with the
  // collider's registration and shape then: a collider at rest against a static one, as a spent
  // bullet on the floor or a fighter standing still, meets it with the same contact step after
  // step. The velocity pass and the touches keep theirs apart, as they measure at different
  // places.
  struct StaticContactMemo {
    static constexpr std::size_t kPartners = 4;
    std::uint32_t id = 0;
    std::uint64_t epoch = 0;
    WorldShape shape;
    // The static partners measured at that shape, the first few of them.
    std::array<int, kPartners> partners{};
    std::array<ShapeContact, kPartners> contacts{};
    std::size_t count = 0;
  };
  std::vector<StaticContactMemo> solverContacts;
  std::vector<StaticContactMemo> touchContacts;
  // Moves on whenever a static shape may have changed, which makes every memo worthless; the
  // static set's count of changes it last moved on at.
  std::uint64_t contactEpoch = 1;
  std::uint64_t contactStatics = 0;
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
  int SensorsAmongSweepTargets(int first, int count) const {
    int sensors = 0;
    for (int t = first; t < first + count; ++t) {
      sensors += sweepTargets[static_cast<std::size_t>(t)].sensor ? 1 : 0;
    }
    return sensors;
  }
  Motion& MotionOf(int proxy) {
    return motions[static_cast<std::size_t>(proxyBody[static_cast<std::size_t>(proxy)])];
  }
  const Motion& MotionOf(int proxy) const {
    return motions[static_cast<std::size_t>(proxyBody[static_cast<std::size_t>(proxy)])];
  }
  bool ContactStillHolds(const Pair& pair) const {
    // Solved pairs hold no fast body, and only the position pass moves the others after it: a
    // contact it measured with neither body pushed since is the contact at the end of the step.
    if (pair.kind != physics_internal::PairKind::kSolved || pair.contactPush < 0) return false;
    if (MotionOf(pair.a).lastPush > pair.contactPush) return false;
    return pair.bStatic || MotionOf(pair.b).lastPush <= pair.contactPush;
  }
  // The contact of moving collider `a` (registration `id`, at `shape`) with static `b` (at
  // `other`), from the memo when neither has changed since it was measured.
  ShapeContact ContactWithStatic(std::vector<StaticContactMemo>& memos, int a, std::uint32_t id,
                                 const WorldShape& shape, int b, const WorldShape& other) {
    StaticContactMemo& memo = memos[static_cast<std::size_t>(a)];
    if (memo.id != id || memo.epoch != contactEpoch ||
        !physics_internal::SameContactShape(memo.shape, shape)) {
      memo.id = id;
      memo.epoch = contactEpoch;
      memo.shape = shape;
      memo.count = 0;
    }
    for (std::size_t i = 0; i < memo.count; ++i) {
      if (memo.partners[i] == b) return memo.contacts[i];
    }
    const ShapeContact contact = ComputeContact(shape, other);
    if (memo.count < StaticContactMemo::kPartners) {
      memo.partners[memo.count] = b;
      memo.contacts[memo.count] = contact;
      ++memo.count;
    }
    return contact;
  }

  // The position pass may take a solved pair's last contact as it stands when neither body has
  // moved since it was measured: by the velocity pass at the bodies' origins before the first
  // iteration, by the pass itself after.
  bool ContactUnmoved(const Pair& pair, bool firstIteration);
};

}  // namespace eng
