// The step's contact solver: the velocity pass and the position pass.

#include <algorithm>
#include <cmath>

#include "engine/physics/physics_world.h"
#include "engine/physics/physics_world_internal.h"
#include "engine/physics/rigidbody.h"

namespace eng {

using namespace physics_internal;

// Solves the step's kSolved pairs by repeated impulses. A first loop measures each pair once and
// fixes its weights, normal, friction and bounce target. The rounds after it work only on
// velocities, each pair starting from what the pairs before it left in the shared Motion entries.
// The solved list holds indices into the pairs, so it is good only while their order stands.
void PhysicsWorld::SolveVelocities(float dt) {
  StepScratch& s = *scratch_;
  s.solved.clear();
  for (std::size_t i = 0; i < s.pairs.size(); ++i) {
    StepScratch::Pair& pair = s.pairs[i];
    if (pair.kind != PairKind::kSolved) continue;
    StepScratch::Motion& motionA = s.MotionOf(pair.a);
    // For a static pair, b indexes statics_, so MotionOf must not be asked for it; null stands for
    // zero velocity and no weight.
    StepScratch::Motion* motionB = pair.bStatic ? nullptr : &s.MotionOf(pair.b);
    float weightA = motionA.pushable ? motionA.inverseMass : 0.0f;
    float weightB = motionB != nullptr && motionB->pushable ? motionB->inverseMass : 0.0f;
    if (motionB != nullptr && motionA.pushable && motionB->pushable) {
      // A body this much heavier than its partner gets weight 0: the lighter one takes the whole
      // correction and cannot shove it.
      if (motionA.mass >= Rigidbody::kYieldMassRatio * motionB->mass) weightA = 0.0f;
      if (motionB->mass >= Rigidbody::kYieldMassRatio * motionA.mass) weightB = 0.0f;
    }
    // Leaving out pairs that nobody can move also keeps the division by the weights' sum below
    // from being one by zero.
    if (weightA + weightB <= 0.0f) continue;
    const ColliderProxy& a = dynamics_[pair.a];
    const ColliderProxy& b = pair.bStatic ? statics_[pair.b] : dynamics_[pair.b];
    const ShapeContact contact =
        pair.bStatic ? s.ContactWithStatic(s.solverContacts, pair.a, a.id,
                                           s.ShapeAt(dynamics_, pair.a), pair.b, b.shape)
                     : ComputeContact(s.ShapeAt(dynamics_, pair.a), s.ShapeAt(dynamics_, pair.b));
    pair.weightA = weightA;
    pair.weightB = weightB;
    pair.lastContact = contact;
    pair.normal = contact.normal;
    pair.separation = contact.separation;
    pair.impulse = 0.0f;
    pair.tangentImpulse = {};
    pair.friction = 0.5f * (a.friction + b.friction);
    const Vec3 velocityB = motionB != nullptr ? motionB->velocity : Vec3{};
    // The normal points from b towards a, so a negative approach means closing.
    const float approach = Vec3::Dot(motionA.velocity - velocityB, contact.normal);
    // Contacts that this step's motion cannot close take no part in the velocity pass; the
    // position pass still watches them.
    pair.approaching = contact.separation + std::min(approach, 0.0f) * dt <= kContactMargin;
    const float bounciness = std::max(a.bounciness, b.bounciness);
    // With bounciness 0.5, an approach of -4 must part at 2; one of -0.8 is under the threshold
    // and gets no bounce.
    pair.bounceTarget = contact.separation <= kContactMargin && approach < -kBounceThreshold
                            ? -bounciness * approach
                            : 0.0f;
    s.solved.push_back(static_cast<int>(i));
  }
  for (int iteration = 0; iteration < kVelocityIterations; ++iteration) {
    // A round that changes no bit leaves the next the same inputs, and so nothing to do.
    bool changed = false;
    for (const int index : s.solved) {
      StepScratch::Pair& pair = s.pairs[static_cast<std::size_t>(index)];
      if (!pair.approaching) continue;
      StepScratch::Motion& motionA = s.MotionOf(pair.a);
      StepScratch::Motion* motionB = pair.bStatic ? nullptr : &s.MotionOf(pair.b);
      const Vec3 velocityA = motionA.velocity;
      const Vec3 velocityB = motionB != nullptr ? motionB->velocity : Vec3{};
      const float impulse = pair.impulse;
      const Vec3 tangentImpulse = pair.tangentImpulse;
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
      // The running total is clamped, not each round's change: a later round may give back some of
      // an earlier push, but the sum never pulls. With weights 1 and 0, target 0 and normal speed
      // -3, the total becomes 3; if another pair then leaves the speed at 1, it drops to 2.
      const float total = std::max(pair.impulse + (target - normalSpeed) * inverseWeight, 0.0f);
      // Velocities already hold the earlier total, so only the difference is applied.
      apply(pair.normal * (total - pair.impulse));
      pair.impulse = total;

      // Read again after the normal impulse, which has changed the velocities and the friction
      // limit.
      const Vec3 slip = relative();
      const Vec3 tangent = slip - pair.normal * Vec3::Dot(slip, pair.normal);
      Vec3 friction = pair.tangentImpulse - tangent * inverseWeight;
      const float limit = pair.friction * pair.impulse;
      const float frictionSq = friction.SqrLength();
      // Limit 1.5 against length 2 scales by 0.75. The root is never zero here, as the square
      // exceeds another square.
      if (frictionSq > limit * limit) friction *= limit / std::sqrt(frictionSq);
      apply(friction - pair.tangentImpulse);
      pair.tangentImpulse = friction;
      // Checked per pair, so a change that a later pair undoes still calls for another round.
      changed = changed || !SameBits(velocityA, motionA.velocity) ||
                (motionB != nullptr && !SameBits(velocityB, motionB->velocity)) ||
                !SameBits(impulse, pair.impulse) || !SameBits(tangentImpulse, pair.tangentImpulse);
    }
    if (!changed) break;
  }
}

bool PhysicsWorld::StepScratch::ContactUnmoved(const Pair& pair, bool firstIteration) {
  if (!firstIteration) return ContactStillHolds(pair);
  const auto atOrigin = [](const Motion& motion) {
    return SameBits(motion.position, motion.origin);
  };
  // The static test comes first because a static b has no Motion to look up.
  return atOrigin(MotionOf(pair.a)) && (pair.bStatic || atOrigin(MotionOf(pair.b)));
}

}  // namespace eng
