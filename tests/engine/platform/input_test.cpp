/*
 * Tests how keyboard, touch joystick, gamepad and scripted input combine into two named axes.
 * Keys, joystick and gamepad take effect as soon as they are fed, and the strongest deflection
 * wins on each axis. Scripted values change when the world runs a frame, so those tests alternate
 * frames and reads. Warnings go to a log the fixture can read.
 */
#include "engine/platform/input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <utility>
#include <vector>

#include "engine/platform/gamepad_stick.h"
#include "engine/scene/world.h"

namespace {

using eng::Input;
using eng::Key;
using eng::Vec2;

constexpr float kTolerance = 1e-5f;

class InputTest : public ::testing::Test {
 protected:
  Input& GetInput() { return world_.Module<Input>(); }
  float Horizontal() { return GetInput().GetAxis("Horizontal"); }
  float Vertical() { return GetInput().GetAxis("Vertical"); }
  // Drags the joystick from a fixed point by `offset` pixels (y down), radius 100.
  void Drag(Vec2 offset) {
    // The offset is divided by the radius and y is turned to point up, so (30, -80) reads as (0.3,
    // 0.8).
    GetInput().Joystick().SetSettings({100.0f, 10.0f, {}});
    GetInput().Joystick().PointerDown(0, {500.0f, 500.0f});
    GetInput().Joystick().PointerMove(0, Vec2{500.0f, 500.0f} + offset);
  }

  // The order matters: the log writes into this stream and the world uses the log, so each must be
  // built before the next.
  std::ostringstream logText_;
  eng::Log log_{logText_};
  eng::World world_{log_};
};

TEST_F(InputTest, NamedAxesReachTheGameThroughTheWorld) {
  EXPECT_EQ(Horizontal(), 0.0f);
  EXPECT_EQ(Vertical(), 0.0f);
  GetInput().Keyboard().KeyDown(Key::kA);
  GetInput().Keyboard().KeyDown(Key::kUp);
  // The world hands out the same module each time, which is why keys pressed through one call are
  // seen by the next.
  EXPECT_EQ(&GetInput(), &world_.Module<Input>());
  EXPECT_EQ(Horizontal(), -1.0f);
  EXPECT_EQ(Vertical(), 1.0f);
}

TEST_F(InputTest, UnknownAxisReadsZeroAndWarnsOncePerName) {
  // With D held, a lookup that ignored case would read 1, so the zeros below show that names must
  // match exactly.
  GetInput().Keyboard().KeyDown(Key::kD);
  EXPECT_EQ(GetInput().GetAxis("horizontal"), 0.0f);
  EXPECT_EQ(GetInput().GetAxis("horizontal"), 0.0f);
  EXPECT_EQ(GetInput().GetAxis(""), 0.0f);
  EXPECT_EQ(log_.WarningCount(), 2);
  EXPECT_NE(logText_.str().find("\"horizontal\""), std::string::npos);
}

TEST_F(InputTest, StrongestSourceWinsPerAxis) {
  Drag({30.0f, -80.0f});  // (0.3, 0.8)
  GetInput().Keyboard().KeyDown(Key::kLeft);
  EXPECT_NEAR(Horizontal(), -1.0f, kTolerance);  // the key is stronger on x
  EXPECT_NEAR(Vertical(), 0.8f, kTolerance);     // the stick alone on y

  GetInput().Joystick().PointerMove(0, {700.0f, 500.0f});  // (1, 0): a tie with the key
  EXPECT_NEAR(Horizontal(), 1.0f, kTolerance);             // the joystick wins ties

  // Strength is the size of the value, not its sign: -1 beats the joystick, which now rests at 0
  // on y.
  GetInput().Gamepad().SetReading({0.0f, -1.0f});
  EXPECT_NEAR(Vertical(), -1.0f, kTolerance);
}

TEST_F(InputTest, AxesReadTogetherAreTheAxesReadOneByOne) {
  Drag({30.0f, -80.0f});
  GetInput().Keyboard().KeyDown(Key::kLeft);
  // The pairs cover both orders, one axis asked for twice, and an unknown name in either place.
  const std::pair<const char*, const char*> names[] = {{"Horizontal", "Vertical"},
                                                       {"Vertical", "Horizontal"},
                                                       {"Vertical", "Vertical"},
                                                       {"Horizontal", "sideways"},
                                                       {"upwards", "Vertical"}};
  for (const auto& [first, second] : names) {
    const Vec2 together = GetInput().GetAxes(first, second);
    EXPECT_EQ(together.x, GetInput().GetAxis(first)) << first << ", " << second;
    EXPECT_EQ(together.y, GetInput().GetAxis(second)) << first << ", " << second;
  }
  // An unknown name warns as it does read alone.
  EXPECT_EQ(log_.WarningCount(), 2);
}

TEST_F(InputTest, ReleaseAllCentresKeysAndJoystick) {
  Drag({80.0f, 0.0f});
  GetInput().Keyboard().KeyDown(Key::kW);
  GetInput().ReleaseAll();
  EXPECT_EQ(Horizontal(), 0.0f);
  EXPECT_EQ(Vertical(), 0.0f);
  EXPECT_FALSE(GetInput().Joystick().IsHeld());
}

TEST_F(InputTest, QueuedScriptFramesApplyFromTheNextFrameOnePerFrame) {
  world_.HeadlessFrame();
  GetInput().QueueScriptedFrames({{1.0f, 0.0f}, {0.0f, -0.5f}});
  EXPECT_EQ(Horizontal(), 0.0f);  // still the frame in which they were queued

  world_.HeadlessFrame();
  EXPECT_EQ(Horizontal(), 1.0f);
  EXPECT_EQ(Vertical(), 0.0f);
  world_.HeadlessFrame();
  EXPECT_EQ(Horizontal(), 0.0f);
  EXPECT_EQ(Vertical(), -0.5f);
  world_.HeadlessFrame();
  EXPECT_EQ(Vertical(), 0.0f);
  // The entries were queued during frame 1 and took frames 2 and 3. Frame 4 found the queue empty,
  // read centred and did not count as scripted.
  EXPECT_EQ(GetInput().Scripted().LastScriptedFrame(), 3);
}

TEST_F(InputTest, ScriptFunctionRunsOncePerFrameAndIsClamped) {
  int calls = 0;
  GetInput().Scripted().SetScript([&calls](std::int64_t frame) {
    ++calls;
    // Frame 1 gives (0.25, -0.5), which is in range; frame 2 gives one value beyond 1 and one that
    // is not a number.
    return frame == 2 ? Vec2{5.0f, std::numeric_limits<float>::quiet_NaN()}
                      : Vec2{0.25f * static_cast<float>(frame), -0.5f};
  });
  world_.HeadlessFrame();
  EXPECT_EQ(Horizontal(), 0.25f);
  EXPECT_EQ(Vertical(), -0.5f);
  EXPECT_EQ(GetInput().Axes(), (Vec2{0.25f, -0.5f}));
  // Three reads in the frame share one call, so a script may keep state that advances per frame.
  EXPECT_EQ(calls, 1);

  world_.HeadlessFrame();
  EXPECT_EQ(Horizontal(), 1.0f);  // clamped
  EXPECT_EQ(Vertical(), 0.0f);    // NaN reads centred
  EXPECT_EQ(calls, 2);

  GetInput().Scripted().Clear();
  // Clearing works at once, without waiting for the next frame.
  EXPECT_EQ(Horizontal(), 0.0f);
}

TEST(InputGamepad, DeadZoneDropsRestingNoiseAndRescalesTheRest) {
  struct Case {
    Vec2 reading;
    Vec2 value;
  };
  // The dead zone is 0.2, and the range from there to 1 is stretched to 0 to 1: a reading of 0.6
  // gives (0.6 - 0.2) / 0.8 = 0.5. The corner has length 1.41 and is brought back to length 1,
  // keeping its direction.
  const std::vector<Case> cases = {
      {{0.1f, -0.1f}, {0.0f, 0.0f}},  // resting drift
      {{0.2f, 0.0f}, {0.0f, 0.0f}},   // the dead zone's edge
      {{0.6f, 0.0f}, {0.5f, 0.0f}},   // halfway through the live range
      {{0.0f, -1.0f}, {0.0f, -1.0f}},
      {{1.0f, 1.0f}, {std::sqrt(0.5f), std::sqrt(0.5f)}},  // a square gate's corner
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "reading " << c.reading.x << ", " << c.reading.y);
    eng::GamepadStick stick(0.2f);
    stick.SetReading(c.reading);
    EXPECT_NEAR(stick.Value().x, c.value.x, kTolerance);
    EXPECT_NEAR(stick.Value().y, c.value.y, kTolerance);
  }
  eng::GamepadStick unplugged;
  unplugged.SetReading({1.0f, 0.0f});
  // A stick unplugged while pushed must not go on steering with its last reading.
  unplugged.Disconnect();
  EXPECT_EQ(unplugged.Value(), Vec2{});
}

}  // namespace
