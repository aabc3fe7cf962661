#include "engine/platform/touch_joystick.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using eng::JoystickSettings;
using eng::TouchJoystick;
using eng::Vec2;

constexpr float kTolerance = 1e-5f;
constexpr Vec2 kStart{400.0f, 1500.0f};

void ExpectNear(Vec2 actual, Vec2 expected) {
  EXPECT_NEAR(actual.x, expected.x, kTolerance);
  EXPECT_NEAR(actual.y, expected.y, kTolerance);
}

TouchJoystick MakeJoystick() { return TouchJoystick(JoystickSettings{100.0f, 10.0f, {}}); }

struct DragCase {
  Vec2 offset;  // window pixels, y down
  Vec2 value;   // y up
};

TEST(Joystick, DragGivesOffsetOverRadiusWithDeadZoneAndClamp) {
  const std::vector<DragCase> cases = {
      {{0.0f, 0.0f}, {0.0f, 0.0f}},         // pressed, not moved
      {{6.0f, -8.0f}, {0.0f, 0.0f}},        // inside the dead zone
      {{10.0f, 0.0f}, {0.0f, 0.0f}},        // on its edge
      {{11.0f, 0.0f}, {0.11f, 0.0f}},       // just past it: not rescaled
      {{50.0f, 0.0f}, {0.5f, 0.0f}},        // right
      {{0.0f, -50.0f}, {0.0f, 0.5f}},       // towards the top of the screen is up
      {{-30.0f, 40.0f}, {-0.3f, -0.4f}},    // down-left
      {{100.0f, 0.0f}, {1.0f, 0.0f}},       // at the radius
      {{300.0f, 0.0f}, {1.0f, 0.0f}},       // beyond it, clamped
      {{-300.0f, -400.0f}, {-0.6f, 0.8f}},  // clamped to length 1, direction kept
  };
  for (const DragCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset.x << ", " << c.offset.y);
    TouchJoystick joystick = MakeJoystick();
    ASSERT_TRUE(joystick.PointerDown(7, kStart));
    joystick.PointerMove(7, kStart + c.offset);
    ExpectNear(joystick.Value(), c.value);
    EXPECT_LE(joystick.Value().Length(), 1.0f + kTolerance);
  }
}

TEST(Joystick, KnobFollowsThePointerWithinTheRadius) {
  TouchJoystick joystick = MakeJoystick();
  joystick.PointerDown(1, kStart);
  joystick.PointerMove(1, kStart + Vec2{30.0f, 40.0f});
  ExpectNear(joystick.Centre(), kStart);
  ExpectNear(joystick.Knob(), kStart + Vec2{30.0f, 40.0f});
  joystick.PointerMove(1, kStart + Vec2{0.0f, 250.0f});
  ExpectNear(joystick.Knob(), kStart + Vec2{0.0f, 100.0f});
}

TEST(Joystick, ReleaseCentresTheStickAndANewPressStartsAfresh) {
  TouchJoystick joystick = MakeJoystick();
  joystick.PointerDown(1, kStart);
  joystick.PointerMove(1, kStart + Vec2{80.0f, 0.0f});
  joystick.PointerUp(1);
  EXPECT_FALSE(joystick.IsHeld());
  ExpectNear(joystick.Value(), {});
  // A stale move of the lifted pointer must not steer.
  joystick.PointerMove(1, kStart + Vec2{90.0f, 0.0f});
  ExpectNear(joystick.Value(), {});

  const Vec2 elsewhere{100.0f, 1800.0f};
  ASSERT_TRUE(joystick.PointerDown(2, elsewhere));
  ExpectNear(joystick.Centre(), elsewhere);
  ExpectNear(joystick.Value(), {});
}

TEST(Joystick, OnlyTheFirstPointerDownSteers) {
  TouchJoystick joystick = MakeJoystick();
  ASSERT_TRUE(joystick.PointerDown(1, kStart));
  joystick.PointerMove(1, kStart + Vec2{50.0f, 0.0f});

  EXPECT_FALSE(joystick.PointerDown(2, {900.0f, 300.0f}));
  joystick.PointerMove(2, {100.0f, 100.0f});
  joystick.PointerUp(2);
  EXPECT_TRUE(joystick.IsHeld());
  ExpectNear(joystick.Centre(), kStart);
  ExpectNear(joystick.Value(), {0.5f, 0.0f});

  // A finger that went down while another steered does not take over when that one lifts.
  EXPECT_FALSE(joystick.PointerDown(3, {900.0f, 300.0f}));
  joystick.PointerUp(1);
  joystick.PointerMove(3, {1000.0f, 300.0f});
  EXPECT_FALSE(joystick.IsHeld());
  ExpectNear(joystick.Value(), {});
}

TEST(Joystick, PressOutsideTheRegionIsIgnored) {
  const eng::ScreenRect lowerHalf{{0.0f, 960.0f}, {1080.0f, 1920.0f}};
  TouchJoystick joystick(JoystickSettings{100.0f, 10.0f, lowerHalf});
  EXPECT_FALSE(joystick.PointerDown(1, {500.0f, 400.0f}));
  EXPECT_FALSE(joystick.IsHeld());
  // The region only gates the press; the drag may leave it.
  ASSERT_TRUE(joystick.PointerDown(2, {500.0f, 1000.0f}));
  joystick.PointerMove(2, {500.0f, 700.0f});
  ExpectNear(joystick.Value(), {0.0f, 1.0f});
}

TEST(Joystick, DegenerateSettingsStayDefined) {
  TouchJoystick joystick(JoystickSettings{0.0f, 50.0f, {}});
  EXPECT_GT(joystick.Settings().radiusPixels, 0.0f);
  EXPECT_LE(joystick.Settings().deadZonePixels, joystick.Settings().radiusPixels);
  joystick.PointerDown(1, kStart);
  joystick.PointerMove(1, kStart + Vec2{-5.0f, 0.0f});
  ExpectNear(joystick.Value(), {-1.0f, 0.0f});
}

}  // namespace
