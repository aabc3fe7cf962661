// Physics costs on one standard arena: a 60 x 60 floor, 40 walls, 6 turned ramps, 20 capsule
// bodies standing on the floor and 200 small fast spheres in flight. Figures: nanoseconds per
// 100-unit downward ray, per 5-unit sphere sweep of radius 0.5, and microseconds per 0.02 s step.
// When Bullet is installed the same workload runs on it in the same binary, and each figure comes
// with our time over Bullet's ("ratio") and how far each engine's floor hits land from the floor.
// The scaling benchmarks show how our step and queries grow from 100 to 10,000 bodies.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <span>
#include <vector>

#include "engine/physics/physics.h"
#include "engine/scene/world.h"

#ifdef GUNRUSH_HAVE_BULLET
#include <btBulletDynamicsCommon.h>
#endif

namespace eng {
namespace {

constexpr float kStep = 0.02f;
// At 80 units a second a sphere covers 80 x 0.02 = 1.6 units in one step, sixteen times its
// radius. That is why both engines are told to treat the spheres as fast bodies.
constexpr float kSphereRadius = 0.1f;
constexpr float kSphereSpeed = 80.0f;
constexpr float kSphereMass = 0.01f;
// Each sphere is launched again every this many steps (0.5 s, 40 units of flight), a few per
// step, so that the flight load stays the same however long the benchmark runs.
constexpr int kRelaunchSteps = 25;
constexpr float kCapsuleRadius = 0.5f;
// The full height, caps included: a centre at half of it puts the bottom at y = 0. Bullet wants
// the straight part alone, so its arena subtracts both radii.
constexpr float kCapsuleHeight = 2.0f;
constexpr float kRayLength = 100.0f;
constexpr float kSweepLength = 5.0f;
constexpr float kSweepRadius = 0.5f;
constexpr int kQueryBatch = 1024;
// Each pass casts the next of this many batches, so that no cast comes again before the queries'
// memo of recent casts has forgotten it: the figures are those of new casts.
constexpr int kQueryBatches = 8;

// The size holds full edge lengths; Bullet's box shape takes half of them.
struct BoxPlan {
  Vec3 center;
  Vec3 size;
  Quat rotation;
};

// Also used for sphere sweeps, where the velocity holds a heading of length 1 rather than a speed.
struct Launch {
  Vec3 position;
  Vec3 velocity;
};

// Everything both engines build, drawn once from a fixed seed.
struct Arena {
  // The floor must stay first: both arenas recognise floor hits by the first box they built.
  std::vector<BoxPlan> boxes;
  std::vector<Vec3> capsuleCenters;
  // A fixed pool that Launcher walks through and wraps around, so its size does not limit how many
  // steps a benchmark may run.
  std::vector<Launch> launches;
  int sphereCount = 0;
};

// Picks a level heading from a random yaw and a start well inside the outer walls at 30 units. The
// braces evaluate from left to right, so x, height and z are drawn in a fixed order.
Launch RandomLaunch(std::mt19937& random) {
  std::uniform_real_distribution<float> place(-27.0f, 27.0f);
  std::uniform_real_distribution<float> height(0.5f, 2.5f);
  std::uniform_real_distribution<float> yaw(0.0f, 360.0f);
  const Vec3 heading = Quat::Euler(0, yaw(random), 0) * Vec3::Forward();
  return {{place(random), height(random), place(random)}, heading * kSphereSpeed};
}

// Builds the plan from one random sequence. The capsules draw nothing from it, so the boxes and
// launches are the same whatever the body counts; only the capsule grid and the number of spheres
// differ.
Arena MakeArena(int capsules, int spheres) {
  std::mt19937 random(20240611);
  Arena arena;
  // One unit thick and centred at -0.5, so the top lies at y = 0, the height the ray benchmark
  // measures its error against.
  arena.boxes.push_back({{0, -0.5f, 0}, {60, 1, 60}, Quat::Identity()});
  // Sides 0 and 1 are the walls at x = 30 and x = -30, sides 2 and 3 those at z = 30 and z = -30.
  for (int side = 0; side < 4; ++side) {
    const float sign = side % 2 == 0 ? 1.0f : -1.0f;
    const Vec3 size = side < 2 ? Vec3{0.4f, 3, 60} : Vec3{60, 3, 0.4f};
    const Vec3 center = side < 2 ? Vec3{sign * 30.0f, 1.5f, 0} : Vec3{0, 1.5f, sign * 30.0f};
    arena.boxes.push_back({center, size, Quat::Identity()});
  }
  std::uniform_real_distribution<float> place(-25.0f, 25.0f);
  std::uniform_real_distribution<float> length(2.0f, 8.0f);
  std::uniform_real_distribution<float> thickness(0.2f, 0.5f);
  // Half a turn covers every orientation, since a box looks the same after 180 degrees.
  std::uniform_real_distribution<float> yaw(0.0f, 180.0f);
  for (int i = 0; i < 36; ++i) {
    arena.boxes.push_back({{place(random), 1.5f, place(random)},
                           {length(random), 3, thickness(random)},
                           Quat::Euler(0, yaw(random), 0)});
  }
  std::uniform_real_distribution<float> slope(10.0f, 20.0f);
  for (int i = 0; i < 6; ++i) {
    // The tilt about the ramp's own x axis comes first and the yaw then turns the tilted box, so
    // the slope stays between 10 and 20 degrees whichever way the ramp faces.
    arena.boxes.push_back({{place(random), 0.3f, place(random)},
                           {4, 1, 8},
                           Quat::Euler(0, yaw(random), 0) * Quat::Euler(-slope(random), 0, 0)});
  }
  // Capsules stand on a grid clear of each other, their bottoms on the floor.
  const int perRow = std::max(1, static_cast<int>(std::ceil(std::sqrt(capsules))));
  // Rows hold at least one capsule, so this never divides by zero. 20 capsules give rows of 5 and
  // the full spacing of 4; 1000 give rows of 32 and 52 / 32 = 1.625, still wider than a capsule's
  // diameter of 1. Beyond 52 to a row, neighbours would touch.
  const float spacing = std::min(4.0f, 52.0f / static_cast<float>(perRow));
  for (int i = 0; i < capsules; ++i) {
    // Centres the columns on x = 0: with rows of 5 and spacing 4 they stand at -8, -4, 0, 4 and 8
    // before the small fixed offset below.
    const float x =
        (static_cast<float>(i % perRow) - 0.5f * static_cast<float>(perRow - 1)) * spacing;
    const float z =
        (static_cast<float>(i / perRow) - 0.5f * static_cast<float>(perRow - 1)) * spacing;
    arena.capsuleCenters.push_back({x + 0.3f, 0.5f * kCapsuleHeight, z - 0.2f});
  }
  arena.sphereCount = spheres;
  for (int i = 0; i < 4096; ++i) arena.launches.push_back(RandomLaunch(random));
  return arena;
}

// Starts 50 units up and within 29 units of the middle, so a downward ray of 100 units passes the
// floor's top unless something above stops it. The fixed seed repeats the same rays in every run.
std::vector<Vec3> RayOrigins(int count) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> place(-29.0f, 29.0f);
  std::vector<Vec3> origins;
  for (int i = 0; i < count; ++i) origins.push_back({place(random), 50.0f, place(random)});
  return origins;
}

// The centres start at y = 1, so a sphere of radius 0.5 travelling level keeps half a unit clear
// of the floor and meets walls, ramps and bodies instead. The headings have length 1, which both
// arenas' sweeps rely on to turn them into distances.
std::vector<Launch> SweepStarts(int count) {
  std::mt19937 random(8);
  std::uniform_real_distribution<float> place(-28.0f, 28.0f);
  std::uniform_real_distribution<float> yaw(0.0f, 360.0f);
  std::vector<Launch> sweeps;
  for (int i = 0; i < count; ++i) {
    const Vec3 heading = Quat::Euler(0, yaw(random), 0) * Vec3::Forward();
    sweeps.push_back({{place(random), 1.0f, place(random)}, heading});
  }
  return sweeps;
}

// The batch of queries a benchmark pass casts.
template <typename Query>
std::span<const Query> BatchOf(const std::vector<Query>& all, int pass) {
  // Pass 9 takes batch 9 % 8 = 1, which starts at entry 1024. The list must hold all 8 x 1024
  // queries, or the span would run past its end; it must also outlive the span, which copies
  // nothing.
  const std::size_t first = static_cast<std::size_t>(pass % kQueryBatches) * kQueryBatch;
  return std::span<const Query>(all).subspan(first, kQueryBatch);
}

// Hands out launches in the same order to both engines.
class Launcher {
 public:
  // Keeps a pointer, so the arena plan must outlive the launcher and whichever engine's arena
  // holds it.
  explicit Launcher(const Arena& arena) : arena_(&arena) {}
  // Calls relaunch with a sphere's index and its next launch for the spheres due in this step. Two
  // launchers over the same plan stay in agreement as long as both are stepped equally often.
  template <typename Relaunch>
  void Step(Relaunch&& relaunch) {
    for (int i = 0; i < arena_->sphereCount; ++i) {
      // The index shifts each sphere's turn. With 200 spheres, step 0 relaunches 0, 25, ... 175
      // and step 1 relaunches 24, 49, ... 199: eight per step, and each sphere once in 25 steps.
      if ((step_ + i) % kRelaunchSteps == 0) relaunch(i, Next());
    }
    ++step_;
  }
  // The arenas' constructors also draw from here for the first flights, so stepping continues
  // after the first sphereCount launches.
  const Launch& Next() { return arena_->launches[next_++ % arena_->launches.size()]; }

 private:
  const Arena* arena_;
  int step_ = 0;
  std::size_t next_ = 0;
};

// Builds the plan in our engine and offers the same step, ray and sweep operations as its Bullet
// counterpart, so the benchmarks can drive both alike.
class OurArena {
 public:
  explicit OurArena(const Arena& arena)
      : physics_(world_.Module<PhysicsWorld>()), launcher_(arena) {
    for (const BoxPlan& plan : arena.boxes) {
      GameObject& box = world_.CreateObject("Box");
      box.GetTransform().SetPositionAndRotation(plan.center, plan.rotation);
      box.AddComponent<BoxCollider>().SetSize(plan.size);
      // Remembers the first box, which the plan guarantees is the floor.
      if (floor_ == nullptr) floor_ = &box;
    }
    for (const Vec3& center : arena.capsuleCenters) {
      GameObject& fighter = world_.CreateObject("Fighter");
      fighter.GetTransform().SetPosition(center);
      fighter.AddComponent<Rigidbody>();
      CapsuleCollider& capsule = fighter.AddComponent<CapsuleCollider>();
      capsule.SetRadius(kCapsuleRadius);
      capsule.SetHeight(kCapsuleHeight);
    }
    for (int i = 0; i < arena.sphereCount; ++i) {
      GameObject& sphere = world_.CreateObject("Sphere");
      Rigidbody& body = sphere.AddComponent<Rigidbody>();
      body.SetMass(kSphereMass);
      // Without gravity a sphere flies straight until it hits something, so its load does not
      // depend on how far it has fallen.
      body.SetUseGravity(false);
      // A step of 1.6 units could otherwise carry a sphere past a wall as thin as 0.2 without the
      // two ever overlapping at the end of a step.
      body.SetFast(true);
      sphere.AddComponent<SphereCollider>().SetRadius(kSphereRadius);
      // Must come before the launch below, which looks the body up by its index.
      spheres_.push_back(&body);
      Relaunch(i, launcher_.Next());
    }
  }

  void Step() {
    // Relaunching happens inside the step, so its cost is part of the measured time, in both
    // engines.
    launcher_.Step([this](int i, const Launch& launch) { Relaunch(i, launch); });
    physics_.SimulationStep(kStep);
  }
  bool Ray(const Vec3& origin, RaycastHit& hit) {
    return physics_.Raycast(origin, Vec3::Down(), hit, kRayLength, kAllLayers);
  }
  bool IsFloor(const RaycastHit& hit) const { return hit.gameObject == floor_; }
  bool Sweep(const Launch& sweep, RaycastHit& hit) {
    // The velocity is passed as the direction; the distance comes from the sweep length.
    return physics_.SphereCast(sweep.position, kSweepRadius, sweep.velocity, hit, kSweepLength,
                               kAllLayers);
  }

 private:
  void Relaunch(int i, const Launch& launch) {
    Rigidbody& body = *spheres_[static_cast<std::size_t>(i)];
    body.Teleport(launch.position);
    body.SetVelocity(launch.velocity);
  }

  // Must be declared before the reference below, which is taken from it while the members are
  // initialised.
  World world_;
  PhysicsWorld& physics_;
  Launcher launcher_;
  std::vector<Rigidbody*> spheres_;
  const GameObject* floor_ = nullptr;
};

#ifdef GUNRUSH_HAVE_BULLET

btVector3 ToBullet(const Vec3& v) { return {v.x, v.y, v.z}; }

// The same plan built from Bullet's parts. Bullet keeps plain pointers to shapes, motion states
// and bodies, so this class owns them all and has to release them in the right order.
class BulletArena {
 public:
  explicit BulletArena(const Arena& arena)
      : dispatcher_(&configuration_),
        world_(&dispatcher_, &broadphase_, &solver_, &configuration_),
        probe_(kSweepRadius),
        launcher_(arena) {
    world_.setGravity({0, -9.81f, 0});
    for (const BoxPlan& plan : arena.boxes) {
      // Bullet takes half extents: the 60 x 1 x 60 floor becomes 30 x 0.5 x 30.
      shapes_.push_back(std::make_unique<btBoxShape>(ToBullet(plan.size * 0.5f)));
      btTransform pose(
          btQuaternion(plan.rotation.x, plan.rotation.y, plan.rotation.z, plan.rotation.w),
          ToBullet(plan.center));
      // A mass of zero makes the body static in Bullet.
      AddBody(*shapes_.back(), 0.0f, pose);
    }
    // The second argument is the distance between the cap centres: 2 - 2 x 0.5 = 1. All capsules
    // share this one shape.
    shapes_.push_back(
        std::make_unique<btCapsuleShape>(kCapsuleRadius, kCapsuleHeight - 2 * kCapsuleRadius));
    // Stays valid when more shapes are added, because the vector moves the owning pointers and not
    // the shapes.
    btCollisionShape& capsule = *shapes_.back();
    for (const Vec3& center : arena.capsuleCenters) {
      btRigidBody& body =
          AddBody(capsule, 1.0f, btTransform(btQuaternion::getIdentity(), ToBullet(center)));
      // Stops collisions from turning the capsules, so they stay upright.
      body.setAngularFactor(0.0f);
      body.setFriction(0.6f);
    }
    shapes_.push_back(std::make_unique<btSphereShape>(kSphereRadius));
    btCollisionShape& sphere = *shapes_.back();
    for (int i = 0; i < arena.sphereCount; ++i) {
      // The identity pose is a placeholder; the launch below sets the real one.
      btRigidBody& body = AddBody(sphere, kSphereMass, btTransform::getIdentity());
      // Has to follow AddBody: adding a body to the world gives it the world's gravity and would
      // overwrite the zero.
      body.setGravity({0, 0, 0});
      // Bullet sweeps a body when it moves further than this in a step; at 1.6 units against 0.1,
      // spheres in flight qualify.
      body.setCcdMotionThreshold(kSphereRadius);
      body.setCcdSweptSphereRadius(kSphereRadius);
      spheres_.push_back(&body);
      Relaunch(i, launcher_.Next());
    }
  }
  BulletArena(const BulletArena&) = delete;
  BulletArena& operator=(const BulletArena&) = delete;
  // Members are destroyed in reverse order, so the bodies would be freed before the world that
  // still points to them. Taking them out first prevents that.
  ~BulletArena() {
    for (auto& body : bodies_) world_.removeRigidBody(body.get());
  }

  void Step() {
    launcher_.Step([this](int i, const Launch& launch) { Relaunch(i, launch); });
    // With zero substeps Bullet advances by exactly the time given. Otherwise it would divide the
    // time into its own fixed ticks, and one call would not match one step of ours.
    world_.stepSimulation(kStep, 0);
  }
  // The hit point, and whether the floor was struck.
  bool Ray(const Vec3& origin, Vec3& point, bool& floor) {
    const btVector3 from = ToBullet(origin);
    const btVector3 to = ToBullet(origin + Vec3::Down() * kRayLength);
    btCollisionWorld::ClosestRayResultCallback result(from, to);
    world_.rayTest(from, to, result);
    // On a miss the outputs keep the caller's values, so they may be read only after a true
    // result.
    if (!result.hasHit()) return false;
    point = {result.m_hitPointWorld.x(), result.m_hitPointWorld.y(), result.m_hitPointWorld.z()};
    // The floor was the first body added, because the boxes come first and the floor leads them.
    floor = result.m_collisionObject == bodies_.front().get();
    return true;
  }
  bool Sweep(const Launch& sweep, float& distance) {
    const btVector3 from = ToBullet(sweep.position);
    // Works as an end point because the heading has length 1: the probe travels exactly the sweep
    // length.
    const btVector3 to = ToBullet(sweep.position + sweep.velocity * kSweepLength);
    btCollisionWorld::ClosestConvexResultCallback result(from, to);
    world_.convexSweepTest(&probe_, btTransform(btQuaternion::getIdentity(), from),
                           btTransform(btQuaternion::getIdentity(), to), result);
    if (!result.hasHit()) return false;
    // The fraction runs from 0 at the start to 1 at the end, so 0.4 means 2 units travelled.
    distance = result.m_closestHitFraction * kSweepLength;
    return true;
  }

 private:
  // Creates a body with its motion state, keeps ownership of both and adds the body to the world.
  // The shape stays with the caller and must outlive the body.
  btRigidBody& AddBody(btCollisionShape& shape, float mass, const btTransform& pose) {
    btVector3 inertia(0, 0, 0);
    // Static bodies keep zero inertia; a moving one needs the shape's, or hits could not spin it.
    if (mass > 0.0f) shape.calculateLocalInertia(mass, inertia);
    motions_.push_back(std::make_unique<btDefaultMotionState>(pose));
    btRigidBody::btRigidBodyConstructionInfo info(mass, motions_.back().get(), &shape, inertia);
    bodies_.push_back(std::make_unique<btRigidBody>(info));
    btRigidBody& body = *bodies_.back();
    // Our bodies never sleep; neither may these, or the comparison would time idle bodies.
    if (mass > 0.0f) body.setActivationState(DISABLE_DEACTIVATION);
    world_.addRigidBody(&body);
    return body;
  }
  void Relaunch(int i, const Launch& launch) {
    btRigidBody& body = *spheres_[static_cast<std::size_t>(i)];
    const btTransform pose(btQuaternion::getIdentity(), ToBullet(launch.position));
    // Bullet holds a body's pose in the body, in its motion state and in its interpolation state.
    // All are set, so that nothing of the old flight carries over into the next step.
    body.setWorldTransform(pose);
    body.getMotionState()->setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    body.setLinearVelocity(ToBullet(launch.velocity));
    body.setInterpolationLinearVelocity(ToBullet(launch.velocity));
  }

  // The order matters: the dispatcher uses the configuration, and the world uses the four parts
  // above it. The shapes and motion states come before the bodies, so they are destroyed after the
  // bodies that point to them.
  btDefaultCollisionConfiguration configuration_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  btSphereShape probe_;
  std::vector<std::unique_ptr<btCollisionShape>> shapes_;
  std::vector<std::unique_ptr<btDefaultMotionState>> motions_;
  std::vector<std::unique_ptr<btRigidBody>> bodies_;
  std::vector<btRigidBody*> spheres_;
  Launcher launcher_;
};

#endif  // GUNRUSH_HAVE_BULLET

// Times one engine's work by itself. The benchmark's own clock covers the whole loop body, which
// includes both engines when Bullet is built in, so the counters carry the separate figures.
template <typename Work>
double ElapsedNanoseconds(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

// Our figures and, when there is a yardstick, its figures and our time over its time.
void Report(benchmark::State& state, const char* unit, double ours, double yardstick) {
  state.counters[std::string("ours_") + unit] = ours;
  // Without Bullet its time stays 0 and these counters are left out, which also avoids dividing by
  // zero. A ratio below 1 means ours was faster: 50 ns against 100 ns gives 0.5.
  if (yardstick > 0.0) {
    state.counters[std::string("bullet_") + unit] = yardstick;
    state.counters["ratio"] = ours / yardstick;
  }
}

constexpr int kStandardCapsules = 20;
constexpr int kStandardSpheres = 200;
// Longer than the 25-step relaunch cycle, so every sphere has been relaunched at least once and
// the staggering is in place before timing starts.
constexpr int kWarmUpSteps = 30;

// Warms both arenas up equally, then casts the same batch in each. The worlds are not stepped
// while timing, so every ray meets a standing scene.
void BM_ArenaRay(benchmark::State& state) {
  const Arena arena = MakeArena(kStandardCapsules, kStandardSpheres);
  const std::vector<Vec3> allOrigins = RayOrigins(kQueryBatch * kQueryBatches);
  OurArena ours(arena);
  for (int i = 0; i < kWarmUpSteps; ++i) ours.Step();
  double oursTime = 0.0;
  // Declared even without Bullet, so that the report below compiles either way with a zero
  // yardstick.
  double bulletTime = 0.0;
  double rays = 0.0;
#ifdef GUNRUSH_HAVE_BULLET
  BulletArena bullet(arena);
  for (int i = 0; i < kWarmUpSteps; ++i) bullet.Step();
#endif
  int pass = 0;
  for (auto _ : state) {
    const std::span<const Vec3> origins = BatchOf(allOrigins, pass++);
    oursTime += ElapsedNanoseconds([&] {
      for (const Vec3& origin : origins) {
        RaycastHit hit;
        // Keeps the compiler from dropping a cast whose result nobody reads.
        benchmark::DoNotOptimize(ours.Ray(origin, hit));
      }
    });
#ifdef GUNRUSH_HAVE_BULLET
    bulletTime += ElapsedNanoseconds([&] {
      for (const Vec3& origin : origins) {
        Vec3 point;
        bool floor = false;
        benchmark::DoNotOptimize(bullet.Ray(origin, point, floor));
      }
    });
#endif
    rays += static_cast<double>(origins.size());
  }
  Report(state, "ns", oursTime / rays, bulletTime / rays);
  // How far floor hits land from the floor's top (y = 0), in centimetres.
  const std::span<const Vec3> origins = BatchOf(allOrigins, 0);
  double oursWorst = 0.0;
  for (const Vec3& origin : origins) {
    RaycastHit hit;
    // Hits on walls, ramps and bodies lie above the floor and would swamp the error, so they are
    // left out. A floor hit at y = -0.002 counts as 0.2 cm.
    if (ours.Ray(origin, hit) && ours.IsFloor(hit)) {
      oursWorst = std::max(oursWorst, 100.0 * std::fabs(hit.point.y));
    }
  }
  state.counters["ours_floor_err_cm"] = oursWorst;
#ifdef GUNRUSH_HAVE_BULLET
  double bulletWorst = 0.0;
  for (const Vec3& origin : origins) {
    Vec3 point;
    bool floor = false;
    if (bullet.Ray(origin, point, floor) && floor) {
      bulletWorst = std::max(bulletWorst, 100.0 * std::fabs(point.y));
    }
  }
  state.counters["bullet_floor_err_cm"] = bulletWorst;
#endif
}
BENCHMARK(BM_ArenaRay)->Unit(benchmark::kMicrosecond);

// Follows the ray benchmark's course with sweeps, then reports how many of the first batch struck
// something, since a cast that meets nothing does different work from one that hits.
void BM_ArenaSphereCast(benchmark::State& state) {
  const Arena arena = MakeArena(kStandardCapsules, kStandardSpheres);
  const std::vector<Launch> allSweeps = SweepStarts(kQueryBatch * kQueryBatches);
  OurArena ours(arena);
  for (int i = 0; i < kWarmUpSteps; ++i) ours.Step();
  double oursTime = 0.0;
  double bulletTime = 0.0;
  double casts = 0.0;
#ifdef GUNRUSH_HAVE_BULLET
  BulletArena bullet(arena);
  for (int i = 0; i < kWarmUpSteps; ++i) bullet.Step();
#endif
  int pass = 0;
  for (auto _ : state) {
    const std::span<const Launch> sweeps = BatchOf(allSweeps, pass++);
    oursTime += ElapsedNanoseconds([&] {
      for (const Launch& sweep : sweeps) {
        RaycastHit hit;
        benchmark::DoNotOptimize(ours.Sweep(sweep, hit));
      }
    });
#ifdef GUNRUSH_HAVE_BULLET
    bulletTime += ElapsedNanoseconds([&] {
      for (const Launch& sweep : sweeps) {
        float distance = 0.0f;
        benchmark::DoNotOptimize(bullet.Sweep(sweep, distance));
      }
    });
#endif
    casts += static_cast<double>(sweeps.size());
  }
  Report(state, "ns", oursTime / casts, bulletTime / casts);
  int hits = 0;
  const std::span<const Launch> sweeps = BatchOf(allSweeps, 0);
  for (const Launch& sweep : sweeps) {
    RaycastHit hit;
    hits += ours.Sweep(sweep, hit) ? 1 : 0;
  }
  state.counters["ours_hit_share"] = static_cast<double>(hits) / static_cast<double>(sweeps.size());
}
BENCHMARK(BM_ArenaSphereCast)->Unit(benchmark::kMicrosecond);

// Steps the two arenas in turn, once each per iteration, so both receive the same launches in the
// same step. Unlike the queries, the scene changes as the timing goes on.
void BM_ArenaStep(benchmark::State& state) {
  const Arena arena = MakeArena(kStandardCapsules, kStandardSpheres);
  OurArena ours(arena);
  for (int i = 0; i < kWarmUpSteps; ++i) ours.Step();
  double oursTime = 0.0;
  double bulletTime = 0.0;
  double steps = 0.0;
#ifdef GUNRUSH_HAVE_BULLET
  BulletArena bullet(arena);
  for (int i = 0; i < kWarmUpSteps; ++i) bullet.Step();
#endif
  for (auto _ : state) {
    oursTime += ElapsedNanoseconds([&] { ours.Step(); });
#ifdef GUNRUSH_HAVE_BULLET
    bulletTime += ElapsedNanoseconds([&] { bullet.Step(); });
#endif
    steps += 1.0;
  }
  // Converts nanoseconds per step to microseconds.
  Report(state, "us", oursTime / steps / 1000.0, bulletTime / steps / 1000.0);
}
BENCHMARK(BM_ArenaStep)->Unit(benchmark::kMicrosecond);

// --- Growth with the number of bodies: a tenth stand as capsules, the rest fly. ---

void BM_ScalingStep(benchmark::State& state) {
  const auto bodies = static_cast<int>(state.range(0));
  // Taking the spheres as the remainder keeps the total exact: 1000 bodies are 100 capsules and
  // 900 spheres. The 47 static boxes are not counted.
  const Arena arena = MakeArena(bodies / 10, bodies - bodies / 10);
  OurArena ours(arena);
  for (int i = 0; i < kWarmUpSteps; ++i) ours.Step();
  double time = 0.0;
  double steps = 0.0;
  for (auto _ : state) {
    time += ElapsedNanoseconds([&] { ours.Step(); });
    steps += 1.0;
  }
  state.counters["us_per_step"] = time / steps / 1000.0;
  // A step of 2 ms with 10,000 bodies gives 200 ns per body. A figure that holds steady across the
  // sizes means the cost grows in proportion to the bodies.
  state.counters["ns_per_body"] = time / steps / bodies;
}
BENCHMARK(BM_ScalingStep)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Times rays and sweeps separately within each pass, over a scene that stands still after the
// warm-up. The query lists are the same for every size, so only the number of bodies changes.
void BM_ScalingQueries(benchmark::State& state) {
  const auto bodies = static_cast<int>(state.range(0));
  const Arena arena = MakeArena(bodies / 10, bodies - bodies / 10);
  const std::vector<Vec3> allOrigins = RayOrigins(kQueryBatch * kQueryBatches);
  const std::vector<Launch> allSweeps = SweepStarts(kQueryBatch * kQueryBatches);
  OurArena ours(arena);
  for (int i = 0; i < kWarmUpSteps; ++i) ours.Step();
  double rayTime = 0.0;
  double sweepTime = 0.0;
  double batches = 0.0;
  int pass = 0;
  for (auto _ : state) {
    const std::span<const Vec3> origins = BatchOf(allOrigins, pass);
    // The pass advances here, after the rays have used it, so both kinds of query take the same
    // batch number.
    const std::span<const Launch> sweeps = BatchOf(allSweeps, pass++);
    rayTime += ElapsedNanoseconds([&] {
      for (const Vec3& origin : origins) {
        RaycastHit hit;
        benchmark::DoNotOptimize(ours.Ray(origin, hit));
      }
    });
    sweepTime += ElapsedNanoseconds([&] {
      for (const Launch& sweep : sweeps) {
        RaycastHit hit;
        benchmark::DoNotOptimize(ours.Sweep(sweep, hit));
      }
    });
    batches += 1.0;
  }
  // Each pass casts one full batch of each kind, so the time per pass divided by 1024 is the time
  // per query.
  state.counters["ns_per_ray"] = rayTime / batches / kQueryBatch;
  state.counters["ns_per_sweep"] = sweepTime / batches / kQueryBatch;
}
BENCHMARK(BM_ScalingQueries)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace eng
