#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/vec3.h"
#include "engine/physics/physics_settings.h"
#include "engine/physics/proxy_set.h"
#include "engine/physics/query_memo.h"
#include "engine/physics/raycast_hit.h"
#include "engine/physics/world_shape.h"
#include "engine/scene/world_module.h"

namespace eng {

class Collider;
class GameObject;
class Rigidbody;
class World;

// One collider as the debug view draws it.
struct DebugShape {
  WorldShape shape;
  bool isTrigger = false;
  bool isStatic = false;
  int layer = 0;
};

// The physics of one world: registered bodies and colliders, the simulation step, contact and
// sensor notifications, and ray, sphere-sweep and overlap queries. Made on first use by
// `world.Module<PhysicsWorld>()`; colliders and bodies register themselves when they come to life.
//
// A step, at the fixed rate: forces, gravity and drag change the velocities; solid contacts
// (found ahead of time, so a body does not sink in before it is stopped) take out the velocity
// that would carry bodies into each other, with friction; bodies move; what still overlaps is
// pushed apart; fast bodies are swept from where the last step left them, on along what they
// strike, meeting whatever lies on their turned way too; the game's transforms are written. Then
// pairs that began touching are reported: contact-enter for two solid colliders, sensor-enter for
// a solid collider in a trigger (or, for a fast body, through one on its way), each to the
// components on both colliders' objects and on their bodies' objects (each object once), in a
// list built during the step. Notifications may switch objects off, clone and remove:
// - A sensor entry the step found is delivered even when a notification before it switched off
//   its trigger or its solid collider (hid the object, or disabled the collider): a sensor whose
//   first report hides it still hears every other entry of that step, through the enabled
//   components of its objects.
// - A contact whose collider was switched off before its turn is not reported.
// - Nothing goes to an object whose removal was requested, or that lies under one; nor to a
//   collider switched off and on again, whose entries the next step reports anew.
//
// Queries see every registered collider on a layer in the mask; triggers only when the settings
// say so. A shape that contains the start of a ray, or that the starting sphere of a sweep
// overlaps, is not reported. Bodies are seen where they stood at the first query of the frame
// that looks at their layer (or at the last step, if that came later).
class PhysicsWorld : public WorldModule {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();
  // Two solid colliders closer than this count as touching, so a body resting on the ground
  // keeps one contact instead of entering anew at every step.
  static constexpr float kContactMargin = 0.01f;

  explicit PhysicsWorld(World& world);
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;
  ~PhysicsWorld() override;

  const PhysicsSettings& Settings() const { return settings_; }
  // Takes the content's settings; a physics step they set goes to the world's clock.
  void ApplySettings(const PhysicsSettings& settings);
  Vec3 Gravity() const { return settings_.gravity; }
  void SetGravity(const Vec3& gravity) { settings_.gravity = gravity; }
  bool QueriesHitTriggers() const { return settings_.queriesHitTriggers; }
  void SetQueriesHitTriggers(bool hit) { settings_.queriesHitTriggers = hit; }
  bool LayersCollide(int a, int b) const { return settings_.LayersCollide(a, b); }
  void SetLayersCollide(int a, int b, bool collide) { settings_.SetLayersCollide(a, b, collide); }

  // --- Queries. Directions need not be unit length; a zero direction finds nothing. ---
  // The nearest collider along the ray within maxDistance.
  bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
               float maxDistance = kInfinity, std::uint32_t layerMask = kDefaultQueryMask);
  // The first collider a sphere of `radius` meets when its centre moves from `origin` along
  // `direction` for at most maxDistance.
  bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                  float maxDistance = kInfinity, std::uint32_t layerMask = kDefaultQueryMask);
  // A ray or sphere cast asked again with the same bits takes what the static colliders gave it
  // from memory while they have not changed; off, every cast walks both trees (for checking
  // that the two ways agree).
  void SetMemoizeQueries(bool memoize) { memoizeQueries_ = memoize; }
  // Every collider that overlaps or touches the sphere.
  std::vector<Collider*> OverlapSphere(const Vec3& center, float radius,
                                       std::uint32_t layerMask = kDefaultQueryMask);

  // Every registered collider's world shape, for drawing.
  std::vector<DebugShape> DebugShapes();
  std::size_t BodyCount() const { return bodies_.size(); }
  // Simulation steps run so far.
  std::uint64_t StepCount() const { return stepCount_; }
  std::size_t ColliderCount() const {
    return static_cast<std::size_t>(statics_.LiveCount() + dynamics_.LiveCount());
  }

  void SimulationStep(float fixedDeltaTime) override;
  void SceneUnloaded() override;
  void LayerChanged(GameObject& object) override;

  // The simulated body a collider on `object` belongs to: on the object or its nearest ancestor.
  static Rigidbody* FindBodyFor(const GameObject& object);

 private:
  friend class Collider;
  friend class Rigidbody;
  struct StepScratch;

  void AddCollider(Collider& collider);
  void RemoveCollider(Collider& collider);
  void ColliderChanged(Collider& collider);
  void AddBody(Rigidbody& body);
  void RemoveBody(Rigidbody& body);
  // Moves a registered collider to the body it now belongs to (or to the static set).
  void Reattach(Collider& collider);
  ColliderProxy& ProxyOf(const Collider& collider);
  void Unlink(Collider& collider);

  // The nearest collider that strikeShape(shape, maxDistance, hit) finds along the ray, walking
  // the trees with the ray grown by `inflate`, side by side or one after the other.
  template <bool kSideBySide, typename StrikeShape>
  bool CastAlong(const Vec3& origin, const Vec3& unit, float inflate, RaycastHit& hit,
                 float maxDistance, std::uint32_t layerMask, StrikeShape&& strikeShape);
  // Fills `hit` from where a cast's walk ended; false if it found nothing.
  static bool ReportFound(const QueryMemo::Found& found, RaycastHit& hit);
  // Brings the trees and the moving shapes up to date for a query.
  void PrepareQueries(Bvh::Filter wanted = Bvh::kEveryItem);
  void RefreshStatics(bool force);
  void RefreshLayerFilters();
  // Rereads the moving shapes on the given layers.
  void SyncDynamicShapes(Bvh::Filter layers);
  // Refits or rebuilds the moving set's tree to its current boxes, if they changed since.
  void UpdateMovingTree();
  // Compacts a set and tells its colliders their new places.
  void CompactSet(ProxySet& set);

  // Step phases, in order.
  void GatherBodies(float dt);
  void GatherShapes(float dt);
  bool MovingTreeDue() const;
  // Compacts the moving set, and what the step keeps per moving collider along with it.
  void CompactMovingSet();
  void FindPairs();
  // The tree filter of the colliders a collider may pair with.
  Bvh::Filter WantedBy(const ColliderProxy& proxy) const;
  // The static colliders whose bounds overlap a moving collider's, in index order; good until
  // the next call for the same collider.
  std::span<const int> StaticCandidates(int proxy, const Aabb& bounds, Bvh::Filter wanted);
  // The entries of a set whose bounds overlap `box`, into the step's candidates in index order.
  // Between GatherShapes and WriteBack only.
  void GatherCandidates(const ProxySet& set, const Aabb& box, Bvh::Filter wanted);
  // How moving collider `a` and collider `b` of the static or the moving set meet, as a PairKind,
  // or -1 when they never do.
  int PairKindOf(int a, int b, bool bStatic) const;
  void SolveVelocities(float dt);
  void MoveBodies(float dt);
  void ProjectPositions();
  void SweepFastBodies(float dt);
  void SweepBody(std::size_t bodyIndex, float dt);
  // Calls visit(proxy, target, shape, probeStart, probeRadius) for each probe of the swept body's
  // colliders at `position` and each of their targets, triggers or solid ones; a visit that
  // returns true ends that target's probes.
  template <typename Visit>
  void VisitSweepProbes(const Vec3& position, bool sensors, Visit&& visit);
  // The first solid collider the body's sweep strikes going `length` along `direction`.
  bool FirstStrike(const Vec3& position, const Vec3& direction, float length);
  // Records the triggers the body's probes meet on the way as touches.
  void ReportCrossings(const Vec3& position, const Vec3& direction, float length);
  // A strike turned the body: gathers what it may meet on the rest of its way, where that leaves
  // the ground the step's pairs were found in.
  void WidenSweepTargets(const Vec3& position, const Vec3& remaining);
  void AddSweepTargets(int proxy, const Aabb& box);
  void WriteBack();
  void DetectTouches();
  // The step's touches, by sorted keys, that the last step's list lacks, as events.
  void ReportNewTouches();
  void DispatchEvents();

  World& world_;
  PhysicsSettings settings_;
  ProxySet statics_;
  ProxySet dynamics_;
  std::vector<Rigidbody*> bodies_;
  std::uint32_t nextId_ = 1;
  std::uint64_t stepCount_ = 0;
  // A static shape's fields changed: rebuild its tree before the next query.
  bool staticTreeStale_ = false;
  // An object changed layers: the trees' layer filters are refreshed before the next query.
  bool layersStale_ = false;
  // The frame whose transforms the moving shapes were last read from; -1 forces a reread.
  std::int64_t syncedFrame_ = -1;
  // The layers (as tree filters) of the moving shapes read in syncedFrame_.
  Bvh::Filter syncedLayers_ = 0;
  int stepsSinceMovingBuild_ = 0;
  // The moving boxes changed since the moving tree was last refitted or rebuilt: the step keeps
  // no tree for its own pairs, and the next query brings it up to date.
  bool movingTreeStale_ = false;
  // Pairs touching at the end of the last step, as sorted keys of their collider ids.
  std::vector<std::uint64_t> touching_;
  std::unique_ptr<StepScratch> scratch_;
  QueryMemo memo_;
  bool memoizeQueries_ = true;
};

}  // namespace eng
