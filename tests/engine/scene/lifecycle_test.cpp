/*
 * Checks when a world runs component callbacks, and how removal, cloning, scene loading, modules
 * and services behave around them. A recording component appends each callback to a journal shared
 * by the test, which then compares the entries with the expected order. Creation and enabling
 * happen inside the call that makes a component live, while start, physics and frame steps wait
 * for a frame. Removals and requested scene loads take effect at the end of a frame, so most tests
 * act, run HeadlessFrame, and then read the journal.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/world.h"

namespace eng {
namespace {

// Records every callback it receives, with its own name, into a shared journal.
class Recorder : public ComponentOf<Recorder> {
 public:
  Recorder() = default;
  // The journal is borrowed and must outlive the component. Clones carry the same journal and
  // label, so their entries look like the original's.
  Recorder(std::vector<std::string>* journal, std::string label)
      : journal_(journal), label_(std::move(label)) {}

  // Optional hooks that let a test act from inside a callback. Each runs after its own entry is
  // written, so whatever it sets off appears later in the journal.
  std::function<void(Recorder&)> onCreate;
  std::function<void(Recorder&)> onStart;
  std::function<void(Recorder&)> onFrame;
  // Off by default, so that expected journals need not depend on how many physics steps fall
  // within a frame.
  bool recordPhysics = false;

 protected:
  void OnCreate() override {
    Note("create");
    if (onCreate) onCreate(*this);
  }
  void OnEnabled() override { Note("enable"); }
  void OnDisabled() override { Note("disable"); }
  void OnStart() override {
    Note("start");
    if (onStart) onStart(*this);
  }
  void OnFrame() override {
    Note("frame");
    if (onFrame) onFrame(*this);
  }
  void OnPhysicsStep() override {
    if (recordPhysics) Note("physics");
  }
  void OnRemoved() override { Note("removed"); }

 private:
  void Note(const std::string& what) {
    // A default-built recorder has no journal and stays silent.
    if (journal_ != nullptr) journal_->push_back(label_ + ":" + what);
  }
  std::vector<std::string>* journal_ = nullptr;
  std::string label_;
};

class LifecycleTest : public ::testing::Test {
 protected:
  LifecycleTest() : world_(log_) {}

  Recorder& Add(GameObject& object, const std::string& label) {
    return object.AddComponent<Recorder>(&journal_, label);
  }
  // Hands over the entries and leaves the journal empty, so each check covers just what happened
  // since the previous call.
  std::vector<std::string> Take() { return std::exchange(journal_, {}); }

  // Declared before the world: the world's teardown still reports removals into it.
  std::vector<std::string> journal_;
  std::ostringstream logText_;
  Log log_{logText_};
  World world_;
};

TEST_F(LifecycleTest, CreationRunsAtOnceStartBeforeFirstStepsInCreationOrder) {
  world_.GetTime().SetFixedDeltaTime(0.02f);
  // 50 frames a second make frames of 0.02 s, the same as the fixed step, so the single frame
  // below holds one physics step.
  world_.GetTime().SetTargetFrameRate(50);
  GameObject& a = world_.CreateObject("a");
  GameObject& b = world_.CreateObject("b");
  // The component on b is added first although object a is older, which shows that the order
  // follows the components' creation and not the objects'.
  Add(b, "b").recordPhysics = true;
  Add(a, "a").recordPhysics = true;
  EXPECT_EQ(Take(), (std::vector<std::string>{"b:create", "b:enable", "a:create", "a:enable"}));
  world_.HeadlessFrame();
  // The steps go phase by phase across the components: both starts, then both physics steps, then
  // both frame steps.
  EXPECT_EQ(Take(), (std::vector<std::string>{"b:start", "a:start", "b:physics", "a:physics",
                                              "b:frame", "a:frame"}));
}

TEST_F(LifecycleTest, ObjectSwitchedOnInsideCreationStepIsCreatedBeforeAnyStart) {
  // The scene's builder places an inactive child whose component must be created inside the
  // SetActive call made by another component's creation step.
  world_.SetSceneBuilder([this](World&, std::string_view, GameObject& root, std::string&) {
    auto manager = std::make_unique<GameObject>("manager");
    auto group = std::make_unique<GameObject>("group");
    // Switched off before it joins the scene, so its component is not created along with the
    // manager's.
    group->SetActive(false);
    auto& recorder = manager->AddComponent<Recorder>(&journal_, "manager");
    group->AddComponent<Recorder>(&journal_, "bot");
    // The raw pointer stays good after the move below, since ownership passes to the root while
    // the object keeps its address.
    GameObject* groupPtr = group.get();
    recorder.onCreate = [groupPtr](Recorder&) { groupPtr->SetActive(true); };
    root.GetTransform().AddChild(std::move(manager));
    root.GetTransform().AddChild(std::move(group));
    return true;
  });
  ASSERT_TRUE(world_.LoadSceneNow("Main"));
  world_.HeadlessFrame();
  const std::vector<std::string> journal = Take();
  // Index of the first matching entry, or the journal's size when there is none.
  const auto position = [&](const std::string& entry) {
    return std::find(journal.begin(), journal.end(), entry) - journal.begin();
  };
  EXPECT_LT(position("bot:create"), position("manager:start"));
  // The bot came into being after the manager, so its start step runs second.
  EXPECT_LT(position("manager:start"), position("bot:start"));
  EXPECT_LT(position("manager:create"), position("bot:create"));
}

TEST_F(LifecycleTest, InactiveObjectsWaitAndDeactivationDisables) {
  GameObject& parent = world_.CreateObject("parent");
  GameObject& child = world_.CreateObject("child", &parent.GetTransform());
  parent.SetActive(false);
  // The child is on by itself but its parent is off, so adding the component does not even run its
  // creation step.
  Add(child, "child");
  world_.HeadlessFrame();
  EXPECT_TRUE(Take().empty()) << "nothing runs on an object whose parent is off";
  EXPECT_FALSE(child.ActiveInHierarchy());
  EXPECT_TRUE(child.ActiveSelf());

  parent.SetActive(true);
  // The creation step that was held back runs inside SetActive, without waiting for a frame.
  EXPECT_EQ(Take(), (std::vector<std::string>{"child:create", "child:enable"}));
  world_.HeadlessFrame();
  EXPECT_EQ(Take(), (std::vector<std::string>{"child:start", "child:frame"}));
  parent.SetActive(false);
  // Disabling is also reported inside the call.
  EXPECT_EQ(Take(), (std::vector<std::string>{"child:disable"}));
}

TEST_F(LifecycleTest, RemovalHappensAtEndOfFrameAndReferencesReadEmpty) {
  GameObject& doomed = world_.CreateObject("doomed");
  GameObject& child = world_.CreateObject("child", &doomed.GetTransform());
  // The watcher's component is added before the child's, so its frame step, which asks for the
  // removal, runs first.
  Recorder& watcher = Add(world_.CreateObject("watcher"), "watcher");
  Add(child, "child");
  Ref<GameObject> doomedRef = doomed.GetRef();
  Ref<GameObject> childRef = child.GetRef();
  watcher.onFrame = [&](Recorder&) {
    // A reference reads null once its target is gone, so the target is asked for anew instead of
    // being captured as a pointer.
    if (GameObject* target = doomedRef.Get()) world_.Remove(*target);
  };
  // Drops the creation entries; the journal below covers one frame.
  Take();
  world_.HeadlessFrame();
  // The removal was asked for in the watcher's frame step; the child still got its own.
  const std::vector<std::string> journal = Take();
  EXPECT_EQ(journal.back(), "child:removed");
  EXPECT_NE(std::find(journal.begin(), journal.end(), "child:frame"), journal.end());
  EXPECT_FALSE(doomedRef);
  // Removing the parent takes the child along, and references to either end with it.
  EXPECT_FALSE(childRef);
  EXPECT_EQ(world_.FindObject("doomed"), nullptr);
}

// A clone is a new object with new components: references to the original, taken before the
// clone was made, end with the original only.
TEST_F(LifecycleTest, ReferencesFollowTheirOwnTargetThroughClones) {
  GameObject& original = world_.CreateObject("original");
  Recorder& part = Add(original, "part");
  Ref<GameObject> objectRef = original.GetRef();
  Ref<Component> partRef = part.GetRef();
  GameObject& copy = world_.Clone(original);
  Ref<GameObject> copyRef = copy.GetRef();
  Ref<Component> copyPartRef = copy.GetComponent<Recorder>()->GetRef();
  EXPECT_EQ(partRef.Get(), &part);
  // The copied component answers to its own reference and not to the one taken from its source.
  EXPECT_NE(copyPartRef.Get(), &part);
  world_.Remove(original);
  world_.HeadlessFrame();
  EXPECT_FALSE(objectRef);
  EXPECT_FALSE(partRef);
  EXPECT_EQ(copyRef.Get(), &copy);
  ASSERT_TRUE(copyPartRef);
  // The copy's references held through the removal of the original and end now, with the copy
  // itself.
  world_.Remove(copy);
  world_.HeadlessFrame();
  EXPECT_FALSE(copyRef);
  EXPECT_FALSE(copyPartRef);
}

TEST_F(LifecycleTest, DelayedRemovalWaitsForGameTime) {
  world_.GetTime().SetTargetFrameRate(100);
  GameObject& bullet = world_.CreateObject("bullet");
  Ref<GameObject> ref = bullet.GetRef();
  world_.Remove(bullet, 0.05f);
  // At 100 frames a second each frame adds 0.01 s, so a delay of 0.05 s is up after 5 frames. The
  // limit of 100 ends the loop if the object never goes.
  int frames = 0;
  while (ref && frames < 100) {
    world_.HeadlessFrame();
    ++frames;
  }
  EXPECT_EQ(frames, 5);
  world_.GetTime().SetTimeScale(0.0f);
  GameObject& frozen = world_.CreateObject("frozen");
  Ref<GameObject> frozenRef = frozen.GetRef();
  world_.Remove(frozen, 0.01f);
  // Twenty frames would be 0.2 s at normal speed, far more than the 0.01 s asked for, yet with a
  // time scale of 0 no game time passes.
  for (int i = 0; i < 20; ++i) world_.HeadlessFrame();
  EXPECT_TRUE(frozenRef) << "with time stopped, a delayed removal never comes due";
}

TEST_F(LifecycleTest, DelayedRemovalsComeDueEachAtItsOwnTime) {
  world_.GetTime().SetTargetFrameRate(100);
  // A long wait asked for first must not hold back shorter ones asked for later.
  const std::vector<std::pair<std::string, float>> requests{
      {"late", 0.2f}, {"early", 0.05f}, {"again", 0.05f}, {"middle", 0.1f}};
  // Holds references rather than pointers, because the objects vanish while the list is still
  // being read.
  std::vector<std::pair<std::string, Ref<GameObject>>> pending;
  for (const auto& [name, delay] : requests) {
    GameObject& object = world_.CreateObject(name);
    pending.emplace_back(name, object.GetRef());
    world_.Remove(object, delay);
  }
  std::vector<std::pair<std::string, int>> gone;
  for (int frame = 1; frame <= 30 && gone.size() < pending.size(); ++frame) {
    world_.HeadlessFrame();
    // Objects gone in the same frame are noted in request order, so "early" before "again" in the
    // result comes from this loop and does not show which was removed first.
    for (auto& [name, ref] : pending) {
      // A reference stays empty from then on, so a name is recorded just the first time, with the
      // frame in which it went.
      if (!ref && std::none_of(gone.begin(), gone.end(),
                               [&](const auto& entry) { return entry.first == name; })) {
        gone.emplace_back(name, frame);
      }
    }
  }
  // Each delay divided by the 0.01 s frame: 0.05 gives frame 5, 0.1 gives 10 and 0.2 gives 20.
  EXPECT_EQ(gone, (std::vector<std::pair<std::string, int>>{
                      {"early", 5}, {"again", 5}, {"middle", 10}, {"late", 20}}));
}

TEST_F(LifecycleTest, CloneIsIndependentAndCreatedInsideTheCall) {
  GameObject& original = world_.CreateObject("gun");
  original.SetTag("Weapon");
  original.SetLayer(8);
  GameObject& muzzle = world_.CreateObject("muzzle", &original.GetTransform());
  muzzle.GetTransform().SetLocalPosition({0, 0, 1});
  muzzle.SetActive(false);
  Add(original, "original");
  // Clears the original's own creation entries, which would read the same as the copy's because
  // both share a label.
  Take();

  GameObject& copy = world_.Clone(original, {5, 0, 0}, Quat::Euler(0, 90, 0));
  // No frame has run, so both entries come from the Clone call itself.
  EXPECT_EQ(Take(), (std::vector<std::string>{"original:create", "original:enable"}));
  EXPECT_NE(&copy, &original);
  EXPECT_EQ(copy.Name(), "gun");
  EXPECT_EQ(copy.Tag(), "Weapon");
  EXPECT_EQ(copy.Layer(), 8);
  Transform* copiedMuzzle = copy.GetTransform().Find("muzzle");
  ASSERT_NE(copiedMuzzle, nullptr);
  // The child's switched-off state is copied along with it.
  EXPECT_FALSE(copiedMuzzle->Owner().ActiveSelf());
  const Vec3 muzzleWorld = copiedMuzzle->Position();
  // The muzzle sits 1 along z from the gun. The quarter turn points that along x, so from the copy
  // at (5, 0, 0) it lands at (6, 0, 0).
  EXPECT_NEAR(muzzleWorld.x, 6.0f, 1e-5f);
  EXPECT_NEAR(muzzleWorld.z, 0.0f, 1e-5f);

  // Changes to the copy's pose and tag must leave the original as it was.
  copy.GetTransform().SetLocalPosition({-1, -1, -1});
  copy.SetTag("Other");
  EXPECT_EQ(original.GetTransform().LocalPosition(), Vec3(0, 0, 0));
  EXPECT_EQ(original.Tag(), "Weapon");
  EXPECT_NE(copy.GetComponent<Recorder>(), original.GetComponent<Recorder>());
}

TEST_F(LifecycleTest, ReferencesToACloneAndItsOriginalAreApart) {
  GameObject& original = world_.CreateObject("shell");
  Recorder& originalPart = Add(original, "original");
  // Taken before the copy, so the original's liveness already exists when the clone is made.
  const Ref<GameObject> originalRef = original.GetRef();
  const Ref<Component> originalPartRef = originalPart.GetRef();
  GameObject& copy = world_.Clone(original);
  const Ref<GameObject> copyRef = copy.GetRef();
  // A second reference to the same copy must end together with the first.
  const Ref<GameObject> copyRefAgain = copy.GetRef();
  const Ref<Component> copyPartRef = copy.GetComponent<Recorder>()->GetRef();
  world_.Remove(copy);
  world_.HeadlessFrame();
  EXPECT_FALSE(copyRef);
  EXPECT_FALSE(copyRefAgain);
  EXPECT_FALSE(copyPartRef);
  // The original was not removed, so references taken before the clone still lead to it and its
  // component.
  EXPECT_EQ(originalRef.Get(), &original);
  EXPECT_EQ(originalPartRef.Get(), &originalPart);
}

TEST_F(LifecycleTest, TemplatesNeverReceiveCallbacks) {
  auto templateRoot = std::make_unique<GameObject>("template");
  // The object belongs to no world, so adding the component triggers nothing, and neither do the
  // frames below.
  templateRoot->AddComponent<Recorder>(&journal_, "template");
  for (int i = 0; i < 3; ++i) world_.HeadlessFrame();
  EXPECT_TRUE(Take().empty());
  // The clone does join the world, so its creation steps run here and its start step in the next
  // frame.
  world_.Clone(*templateRoot);
  world_.HeadlessFrame();
  EXPECT_EQ(Take(), (std::vector<std::string>{"template:create", "template:enable",
                                              "template:start", "template:frame"}));
}

TEST_F(LifecycleTest, SceneLoadAtEndOfFrameRemovesOldSceneAndKeepsStatics) {
  static int survivingCounter = 0;  // stands for the game's static state across loads
  world_.SetSceneBuilder([this](World&, std::string_view name, GameObject& root, std::string&) {
    // The name arrives as a view, so the object and the label each take a string of their own.
    auto object = std::make_unique<GameObject>(std::string(name));
    object->AddComponent<Recorder>(&journal_, std::string(name));
    root.GetTransform().AddChild(std::move(object));
    ++survivingCounter;
    return true;
  });
  ASSERT_TRUE(world_.LoadSceneNow("Menu"));
  world_.HeadlessFrame();
  // Discards Menu's start-up entries, so the journal below holds just the frame in which the
  // scenes change.
  Take();
  world_.LoadScene("Main");
  EXPECT_NE(world_.FindObject("Menu"), nullptr) << "the load waits for the end of the frame";
  world_.HeadlessFrame();
  EXPECT_EQ(world_.SceneName(), "Main");
  EXPECT_EQ(world_.FindObject("Menu"), nullptr);
  const std::vector<std::string> journal = Take();
  // The old scene finishes its frame and is torn down before the new one is created. Main has no
  // start entry yet, because that step waits for the next frame.
  EXPECT_EQ(journal, (std::vector<std::string>{"Menu:frame", "Menu:disable", "Menu:removed",
                                               "Main:create", "Main:enable"}));
  // The builder ran once for each of the two loads, and the count was kept across them.
  EXPECT_EQ(survivingCounter, 2);
}

// The old scene may be given up only after the builder has succeeded; a failure returns false,
// logs the builder's message and leaves the scene in place.
TEST_F(LifecycleTest, FailedSceneLoadKeepsTheCurrentScene) {
  world_.SetSceneBuilder([](World&, std::string_view name, GameObject& root, std::string& error) {
    if (name == "Broken") {
      error = "broken on purpose";
      return false;
    }
    root.GetTransform().AddChild(std::make_unique<GameObject>("kept"));
    return true;
  });
  ASSERT_TRUE(world_.LoadSceneNow("Good"));
  EXPECT_FALSE(world_.LoadSceneNow("Broken"));
  EXPECT_NE(world_.FindObject("kept"), nullptr);
  EXPECT_NE(logText_.str().find("broken on purpose"), std::string::npos);
}

// Two module types and two service types, to tell the entries of one type from another's.
struct CounterModule : WorldModule {
  // The world builds modules itself and passes itself in, so a module type needs a constructor
  // taking a World.
  explicit CounterModule(World& /*world*/) {}
  int frames = 0;
  void FrameEnded() override { ++frames; }
};
struct OtherModule : WorldModule {
  // Leaves FrameEnded to the base class; overriding it is optional.
  explicit OtherModule(World& /*world*/) {}
};
struct FirstService {
  int id = 0;
};
struct SecondService {
  int id = 0;
};

TEST(WorldModules, EachTypeHasOneModuleAndOneServiceSlot) {
  std::ostringstream quiet;
  Log log(quiet);
  World world(log);
  // FindModule just looks and may return null, while Module makes the instance on first use and
  // returns that same one afterwards.
  EXPECT_EQ(world.FindModule<CounterModule>(), nullptr) << "looking does not make one";
  CounterModule& counter = world.Module<CounterModule>();
  EXPECT_EQ(&world.Module<CounterModule>(), &counter);
  EXPECT_EQ(world.FindModule<OtherModule>(), nullptr);
  OtherModule& other = world.Module<OtherModule>();
  EXPECT_NE(static_cast<void*>(&other), static_cast<void*>(&counter));
  EXPECT_EQ(world.FindModule<CounterModule>(), &counter);
  // The lookup also works on a const world, since it creates nothing.
  EXPECT_EQ(std::as_const(world).FindModule<OtherModule>(), &other);
  world.HeadlessFrame();
  EXPECT_EQ(counter.frames, 1) << "a module made once is stepped once a frame";

  FirstService first{1};
  FirstService replacement{2};
  SecondService second{3};
  EXPECT_EQ(world.Service<FirstService>(), nullptr);
  // The world hands back the very pointer it was given, so a service must live for as long as it
  // may be asked for.
  world.ProvideService(&first);
  world.ProvideService(&second);
  world.ProvideService(&replacement);
  EXPECT_EQ(world.Service<FirstService>(), &replacement) << "a second provider replaces the first";
  // Slots go by type, so replacing the first service leaves the second alone.
  EXPECT_EQ(world.Service<SecondService>(), &second);
}

}  // namespace
}  // namespace eng
