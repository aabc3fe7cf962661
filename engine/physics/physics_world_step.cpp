// The simulation step's order, and its phases that read the bodies in, move them and write them
// back.

#include <algorithm>

#include "engine/physics/physics_world.h"
#include "engine/physics/physics_world_internal.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/world.h"

namespace eng {

using namespace physics_internal;

// --- The step ---

void PhysicsWorld::SimulationStep(float dt) {
  // Written as a negated comparison so that a NaN dt is turned away along with zero and negative
  // ones; GatherBodies divides by dt.
  if (!(dt > 0.0f)) return;
  ++stepCount_;
  RefreshLayerFilters();
  RefreshStatics(false);
  // Removed entries go when the moving tree is due for a rebuild anyway.
  if (MovingTreeDue()) CompactMovingSet();
  GatherBodies(dt);
  GatherShapes(dt);
  FindPairs();
  SolveVelocities(dt);
  MoveBodies(dt);
  ProjectPositions();
  SweepFastBodies(dt);
  WriteBack();
  DetectTouches();
  ++stepsSinceMovingBuild_;
  movingTreeStale_ = true;
  syncedFrame_ = world_.GetTime().FrameCount();
  syncedLayers_ = Bvh::kEveryItem;
  // Comes last, so whatever it sets off finds transforms and velocities already written back.
  DispatchEvents();
}

// Fills one Motion per body, at the body's index in bodies_, for the later phases to work on; the
// bodies keep their old velocity and place until WriteBack.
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
      // Drag 2 at dt 0.02 keeps 0.96 of the velocity. The clamp stops a drag * dt above 1 from
      // reversing it.
      velocity *= std::max(0.0f, 1.0f - body.Drag() * dt);
    }
    // Cleared for kinematic bodies too, so pushes they ignore do not pile up until they turn
    // dynamic.
    state.pendingForce = {};
    state.pendingAcceleration = {};
    motion.velocity = velocity;
    // Where the last WriteBack left the body. It differs from origin when the transform was moved
    // between steps.
    const Vec3 lastEnd = state.hasSweepStart ? state.sweepStart : motion.origin;
    motion.sweepStart = motion.fast ? lastEnd : motion.origin;
    if (motion.pushable) {
      motion.incoming = velocity;
    } else if (motion.fast) {
      // Counts the move made between steps as well: from lastEnd 0 to origin 1, with velocity 10
      // and dt 0.1, it gives (1 + 1 - 0) / 0.1 = 20.
      motion.incoming = (motion.origin + velocity * dt - lastEnd) / dt;
    } else {
      motion.incoming = (motion.origin - lastEnd) / dt;
    }
  }
}

void PhysicsWorld::MoveBodies(float dt) {
  for (StepScratch::Motion& motion : scratch_->motions) {
    // Fast bodies get their move from SweepFastBodies, and kinematic ones stay where their
    // transform put them.
    if (motion.pushable) motion.position += motion.velocity * dt;
  }
}

// Pushes overlapping pairs apart one after another, each seeing the pushes before it, and repeats
// because one push can reopen another pair's overlap.
void PhysicsWorld::ProjectPositions() {
  StepScratch& s = *scratch_;
  int pushes = 0;
  for (int iteration = 0; iteration < kPositionIterations; ++iteration) {
    bool moved = false;
    for (const int index : s.solved) {
      StepScratch::Pair& pair = s.pairs[static_cast<std::size_t>(index)];
      const ShapeContact contact =
          s.ContactUnmoved(pair, iteration == 0)
              ? pair.lastContact
              : ComputeContact(s.ShapeAt(dynamics_, pair.a), pair.bStatic
                                                                 ? statics_[pair.b].shape
                                                                 : s.ShapeAt(dynamics_, pair.b));
      pair.lastContact = contact;
      // Taken before this pair's own push, so a body whose lastPush is greater has moved since
      // this contact was computed.
      pair.contactPush = pushes;
      if (contact.separation >= -kSlop) continue;
      // Only the depth beyond kSlop is removed, shared by weight: at separation -0.03, a slop of
      // 0.01 and weights of 1 each, both bodies move 0.01.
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
    // A pass without a push leaves every position as it was, so further passes would find nothing
    // either.
    if (!moved) break;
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
    // The next step's GatherBodies reads this as lastEnd.
    body.state_.sweepStart = motion.position;
    body.state_.hasSweepStart = true;
  }
  for (int i = 0; i < dynamics_.Size(); ++i) {
    ColliderProxy& proxy = dynamics_[i];
    if (!proxy.Live()) continue;
    const Vec3 center = s.MotionOf(i).position + s.proxyOffset[static_cast<std::size_t>(i)];
    // A body at rest gets back the centre it had, often to the last bit, and keeps its shape and
    // the shape's bounds.
    if (SameBits(center, proxy.shape.center)) {
      proxy.bounds = s.proxyShapeBounds[static_cast<std::size_t>(i)];
      continue;
    }
    proxy.shapeAtPose = false;
    proxy.shape.center = center;
    proxy.bounds = proxy.shape.Bounds();
  }
}

}  // namespace eng
