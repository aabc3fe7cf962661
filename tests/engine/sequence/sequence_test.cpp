/*
 * Runs coroutine sequences on a host component and checks when they resume and when they end. The
 * world's frame rate is fixed, so a wait in seconds becomes an exact number of headless frames,
 * which the tests count. StartSequence runs a routine up to its first wait, and later steps run as
 * frames pass. Routines report through pointers to locals of the test, so those locals must
 * outlive the sequence.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/scene/world.h"

namespace eng {
namespace {

class Host : public ComponentOf<Host> {};

class SequenceTest : public ::testing::Test {
 protected:
  SequenceTest() {
    // At 100 frames a second each frame adds 0.01 s, which is what the expected frame counts below
    // are worked out from.
    world_.GetTime().SetTargetFrameRate(100);
    host_ = &world_.CreateObject("host").AddComponent<Host>();
  }
  // Frames run until `done` holds; the count of frames that took.
  int FramesUntil(const std::function<bool()>& done, int limit = 1000) {
    int frames = 0;
    // The condition is tested before the first frame, so one that already holds gives 0. The limit
    // keeps a sequence that never finishes from hanging the test; the checks after the call then
    // fail instead.
    while (!done() && frames < limit) {
      world_.HeadlessFrame();
      ++frames;
    }
    return frames;
  }

  World world_;
  Host* host_;
};

// The arguments are copied into the coroutine frame, but the vector and the world behind the
// pointers are not. With repeats at 0 the body is skipped and marks may be null.
Sequence WaitThenMark(float seconds, std::vector<std::int64_t>* marks, World* world, int repeats) {
  for (int i = 0; i < repeats; ++i) {
    co_await WaitSeconds(seconds);
    marks->push_back(world->GetTime().FrameCount());
  }
}

TEST_F(SequenceTest, WaitsEndInTheFirstFrameTheirLengthHasPassed) {
  struct Case {
    float seconds;
    std::int64_t expectedFrame;  // frame counted from the frame the wait began in (frame 0)
  };
  // A wait of 0.015 s is not over after one frame (0.01 s) but is after two (0.02 s), hence 2. A
  // wait of zero still gives way until the next frame, hence 1.
  for (const Case c : {Case{0.05f, 5}, Case{0.0f, 1}, Case{0.01f, 1}, Case{0.015f, 2},
                       Case{0.1f, 10}, Case{1.0f, 100}}) {
    std::vector<std::int64_t> marks;
    // All cases share one world whose frame count keeps growing, so each is measured from its own
    // start.
    const std::int64_t began = world_.GetTime().FrameCount();
    host_->StartSequence(WaitThenMark(c.seconds, &marks, &world_, 1));
    FramesUntil([&] { return !marks.empty(); });
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0] - began, c.expectedFrame) << "wait of " << c.seconds << " s";
  }
}

TEST_F(SequenceTest, RepeatedWaitsDoNotDrift) {
  std::vector<std::int64_t> marks;
  host_->StartSequence(WaitThenMark(0.05f, &marks, &world_, 20));
  FramesUntil([&] { return marks.size() == 20; });
  // Each wait begins in the frame where the one before ended. A rounding error carried from wait
  // to wait would show up as a gap of 4 or 6 among the 19 compared here.
  for (std::size_t i = 1; i < marks.size(); ++i) EXPECT_EQ(marks[i] - marks[i - 1], 5);
}

TEST_F(SequenceTest, FirstStepRunsInsideStartAndTimeScaleZeroHoldsWaits) {
  std::vector<std::int64_t> marks;
  bool firstStepRan = false;
  // State goes in as parameters because a coroutine lambda's captures stay in the closure object,
  // while its parameters are copied into the coroutine frame.
  auto routine = [](bool* ran, std::vector<std::int64_t>* out, World* world) -> Sequence {
    *ran = true;
    co_await WaitSeconds(0.02f);
    out->push_back(world->GetTime().FrameCount());
  };
  host_->StartSequence(routine(&firstStepRan, &marks, &world_));
  EXPECT_TRUE(firstStepRan);
  world_.GetTime().SetTimeScale(0.0f);
  // At normal scale these 50 frames would be 0.5 s, far more than the 0.02 s wait.
  for (int i = 0; i < 50; ++i) world_.HeadlessFrame();
  EXPECT_TRUE(marks.empty());
  world_.GetTime().SetTimeScale(1.0f);
  // The full 0.02 s is still to come, two frames of 0.01 s, so none of the paused frames counted.
  EXPECT_EQ(FramesUntil([&] { return !marks.empty(); }), 2);
}

TEST_F(SequenceTest, NestedSequenceRunsAtOnceAndIsAwaited) {
  std::vector<std::string> steps;
  auto inner = [](std::vector<std::string>* out) -> Sequence {
    out->push_back("inner begins");
    co_await WaitSeconds(0.03f);
    out->push_back("inner ends");
  };
  auto outer = [inner](Host* host, std::vector<std::string>* out) -> Sequence {
    out->push_back("outer begins");
    // Starting the inner sequence runs it to its own wait before the outer one is suspended, which
    // is why two steps are already logged when the outermost start returns.
    co_await host->StartSequence(inner(out));
    out->push_back("outer resumes");
    // Awaiting a sequence that has already ended must still let the outer one go on; otherwise the
    // fifth step would never come.
    co_await host->StartSequence([]() -> Sequence { co_return; }());  // ends at once
    out->push_back("outer after instant");
  };
  host_->StartSequence(outer(host_, &steps));
  EXPECT_EQ(steps, (std::vector<std::string>{"outer begins", "inner begins"}));
  FramesUntil([&] { return steps.size() == 5; });
  EXPECT_EQ(steps, (std::vector<std::string>{"outer begins", "inner begins", "inner ends",
                                             "outer resumes", "outer after instant"}));
}

// Counts how many coroutine frames are alive through the lifetime of a local.
struct FrameProbe {
  explicit FrameProbe(int* alive) : alive_(alive) { ++*alive_; }
  // A copy would lower the count a second time without having raised it.
  FrameProbe(const FrameProbe&) = delete;
  FrameProbe& operator=(const FrameProbe&) = delete;
  ~FrameProbe() { --*alive_; }
  int* alive_;
};

// The loop has no exit, so the probe's destructor can run only when the suspended coroutine frame
// is destroyed from outside.
Sequence Forever(int* alive, int* resumes) {
  FrameProbe probe(alive);
  while (true) {
    co_await NextFrame();
    ++*resumes;
  }
}

TEST_F(SequenceTest, SequencesEndWithTheirHost) {
  struct Case {
    const char* how;
    std::function<void(World&, GameObject&)> end;
  };
  const std::vector<Case> cases = {
      {"stopped",
       [](World&, GameObject& object) { object.GetComponent<Host>()->StopAllSequences(); }},
      {"switched off", [](World&, GameObject& object) { object.SetActive(false); }},
      {"removed", [](World& world, GameObject& object) { world.Remove(object); }},
  };
  for (const auto& c : cases) {
    GameObject& object = world_.CreateObject(c.how);
    Host& host = object.AddComponent<Host>();
    int alive = 0;
    int resumes = 0;
    host.StartSequence(Forever(&alive, &resumes));
    // The start ran up to the first NextFrame without counting; this frame resumes the loop once,
    // so resumes is 1.
    world_.HeadlessFrame();
    EXPECT_EQ(resumes, 1) << c.how;
    c.end(world_, object);
    // The count of living frames is read after one more frame, so an ending that is carried out
    // during a frame passes as well as an immediate one.
    world_.HeadlessFrame();
    EXPECT_EQ(alive, 0) << c.how << ": the coroutine frame is destroyed";
    const int resumesAtEnd = resumes;
    world_.HeadlessFrame();
    EXPECT_EQ(resumes, resumesAtEnd) << c.how;
  }
}

TEST_F(SequenceTest, SequenceThatStopsItsOwnHostEndsAtItsNextWait) {
  int alive = 0;
  int afterStop = 0;
  auto selfStopping = [](Host* host, int* live, int* after) -> Sequence {
    FrameProbe probe(live);
    co_await NextFrame();
    // The coroutine is running its own code here, so its frame cannot be destroyed on the spot.
    host->StopAllSequences();
    ++*after;  // runs: the stop takes effect at the next wait
    co_await NextFrame();
    ++*after;
  };
  host_->StartSequence(selfStopping(host_, &alive, &afterStop));
  for (int i = 0; i < 5; ++i) world_.HeadlessFrame();
  EXPECT_EQ(afterStop, 1);
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(world_.Sequences().RunningCount(), 0u);
}

TEST_F(SequenceTest, HandleReportsWhetherRunning) {
  // The null vector is harmless because zero repeats means no push_back.
  SequenceHandle handle = host_->StartSequence(WaitThenMark(0.02f, nullptr, &world_, 0));
  EXPECT_FALSE(handle.IsRunning()) << "a routine with no wait ends inside its start";
  std::vector<std::int64_t> marks;
  handle = host_->StartSequence(WaitThenMark(0.02f, &marks, &world_, 1));
  EXPECT_TRUE(handle.IsRunning());
  // The handle is still asked after the sequence has ended, and must then answer false.
  FramesUntil([&] { return !handle.IsRunning(); });
  EXPECT_EQ(marks.size(), 1u);
}

}  // namespace
}  // namespace eng
