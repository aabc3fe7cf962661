// Until the game is in, the executable runs a small demo scene headless and reports what the
// engine did: objects cloned from a template by a timed sequence, moved every frame, and removed
// after a delay.
#include <cstdio>
#include <memory>
#include <string>

#include "engine/scene/world.h"

namespace {

class Drifter : public eng::ComponentOf<Drifter> {
 public:
  eng::Vec3 velocity{0, 0, 1};

 protected:
  void OnFrame() override {
    GetTransform().Translate(velocity * GetWorld().GetTime().DeltaTime());
  }
};

class Spawner : public eng::ComponentOf<Spawner> {
 public:
  const eng::GameObject* prototype = nullptr;
  float interval = 0.25f;
  float lifetime = 1.0f;
  int spawned = 0;

 protected:
  void OnStart() override { StartSequence(SpawnForever()); }

 private:
  eng::Sequence SpawnForever() {
    while (true) {
      eng::World& world = GetWorld();
      const float angle = world.GetRandom().Range(0.0f, 360.0f);
      eng::GameObject& clone =
          world.Clone(*prototype, GetTransform().Position(), eng::Quat::Euler(0, angle, 0));
      clone.GetComponent<Drifter>()->velocity = clone.GetTransform().Forward() * 3.0f;
      world.Remove(clone, lifetime);
      ++spawned;
      co_await eng::WaitSeconds(interval);
    }
  }
};

}  // namespace

int main() {
  eng::World world;
  world.GetTime().SetTargetFrameRate(100);
  world.GetRandom().Seed(7);

  auto prototype = std::make_unique<eng::GameObject>("Drifter");
  prototype->AddComponent<Drifter>();
  Spawner& spawner = world.CreateObject("Spawner").AddComponent<Spawner>();
  spawner.prototype = prototype.get();

  constexpr int kFrames = 300;
  for (int frame = 0; frame < kFrames; ++frame) world.HeadlessFrame();

  std::printf("gunrush demo: %d frames headless at %d frames per second (%.2f s of game time)\n",
              kFrames, world.GetTime().TargetFrameRate(), world.GetTime().Now());
  std::printf("  spawned %d drifters from a template, one every %.2f s\n", spawner.spawned,
              static_cast<double>(spawner.interval));
  const std::size_t alive = world.SceneRoot().GetTransform().ChildCount() - 1;
  std::printf("  %zu still alive (each removed %.1f s after its spawn), %zu removals pending\n",
              alive, static_cast<double>(spawner.lifetime), world.PendingRemovalCount());
  std::printf("  %zu timed sequence(s) running\n", world.Sequences().RunningCount());
  return 0;
}
