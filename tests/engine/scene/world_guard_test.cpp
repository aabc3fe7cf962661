/*
 * Checks that two forbidden uses of the world end the process with a "broken rule" message. Hooks
 * runs a test's lambda inside a frame or a removal, the moments at which the rules get broken.
 * Nothing here is compiled unless GUNRUSH_GUARDS_ACTIVE is non-zero.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "engine/core/expect.h"
#include "engine/scene/world.h"

namespace eng {
namespace {

#if GUNRUSH_GUARDS_ACTIVE

class Hooks : public ComponentOf<Hooks> {
 public:
  std::function<void(Hooks&)> onFrame;
  std::function<void(Hooks&)> onRemoved;

 protected:
  void OnFrame() override {
    if (onFrame) onFrame(*this);
  }
  void OnRemoved() override {
    if (onRemoved) onRemoved(*this);
  }
};

class Plain : public ComponentOf<Plain> {};

class WorldGuardDeathTest : public ::testing::Test {
 protected:
  WorldGuardDeathTest() : world_(log_) {
    // The threadsafe style starts the test binary again for a death check; the child repeats the
    // test up to that check and dies there, while this process's world never runs the fatal frame.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    world_.SetSceneBuilder(
        [](World&, std::string_view, GameObject&, std::string&) { return true; });
  }

  std::ostringstream logText_;
  Log log_{logText_};
  World world_;
};

TEST_F(WorldGuardDeathTest, LoadingASceneNowFromInsideAFrame) {
  world_.CreateObject("loader").AddComponent<Hooks>().onFrame = [](Hooks& self) {
    self.GetWorld().LoadSceneNow("Next");
  };
  EXPECT_DEATH(world_.HeadlessFrame(), "broken rule: a scene is loaded now only between frames");
  // Asked for properly, the same load waits for the frame's end.
  world_.CreateObject("asker").AddComponent<Hooks>().onFrame = [](Hooks& self) {
    self.GetWorld().LoadScene("Next");
  };
  // Left active, the loader's hook would break the rule again in the next frame, this time in the
  // test's own process.
  world_.FindObject("loader")->SetActive(false);
  world_.HeadlessFrame();
  EXPECT_EQ(world_.SceneName(), "Next");
}

TEST_F(WorldGuardDeathTest, AComponentAddedToAnObjectWhoseRemovalHasRun) {
  GameObject& gone = world_.CreateObject("gone");
  GameObject& mourner = world_.CreateObject("mourner");
  Hooks& hooks = mourner.AddComponent<Hooks>();
  hooks.onRemoved = [&gone](Hooks&) { gone.AddComponent<Plain>(); };
  // Removed first, so that its removal has already run when the mourner's hook adds a component to
  // it.
  world_.Remove(gone);
  world_.Remove(mourner);
  EXPECT_DEATH(world_.HeadlessFrame(), "broken rule: nothing comes to life on an object whose");
  hooks.onRemoved = nullptr;  // this process's world still holds both for its own teardown
}

#endif

}  // namespace
}  // namespace eng
