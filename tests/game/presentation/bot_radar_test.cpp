#include "game/presentation/bot_radar.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gunrush {
namespace {

// Looking straight down from 20 units above the origin, +z of the world at the top of the
// picture: a square picture covers about 9 units each way on the ground.
RadarView TopDown() {
  RadarView view;
  view.eye = {0.0f, 20.0f, 0.0f};
  view.rotation = eng::Quat::Euler(90.0f, 0.0f, 0.0f);
  view.fieldOfView = 50.0f;
  view.aspect = 1.0f;
  return view;
}

TEST(BotRadar, SeesWhatThePictureShows) {
  const RadarView view = TopDown();
  EXPECT_TRUE(IsInView(view, {0.0f, 0.0f, 0.0f}));
  EXPECT_TRUE(IsInView(view, {8.0f, 0.0f, -8.0f}));
  EXPECT_FALSE(IsInView(view, {12.0f, 0.0f, 0.0f}));
  EXPECT_FALSE(IsInView(view, {0.0f, 30.0f, 0.0f})) << "behind the eye";
}

TEST(BotRadar, PointsAtTheNearestLivingBotsOutOfViewOnly) {
  const RadarView view = TopDown();
  const std::vector<RadarTarget> targets = {
      {{2.0f, 0.0f, 2.0f}, true},    // 0: in view
      {{40.0f, 0.0f, 0.0f}, true},   // 1: far right
      {{0.0f, 0.0f, 15.0f}, false},  // 2: dead, out of view
      {{-15.0f, 0.0f, 0.0f}, true},  // 3: left
      {{0.0f, 0.0f, -20.0f}, true},  // 4: below
      {{0.0f, 0.0f, 30.0f}, true},   // 5: above, the farthest but one
  };
  const std::vector<EdgeArrow> arrows = ChooseEdgeArrows(view, {0.0f, 0.0f, 0.0f}, targets, 3);
  ASSERT_EQ(arrows.size(), 3u);
  EXPECT_EQ(arrows[0].target, 3u);
  EXPECT_EQ(arrows[1].target, 4u);
  EXPECT_EQ(arrows[2].target, 5u);
  struct Case {
    std::size_t arrow;
    eng::Vec2 direction;
  };
  for (const Case& c : {Case{0, {-1.0f, 0.0f}}, Case{1, {0.0f, -1.0f}}, Case{2, {0.0f, 1.0f}}}) {
    SCOPED_TRACE(c.arrow);
    EXPECT_NEAR(arrows[c.arrow].direction.x, c.direction.x, 1e-4f);
    EXPECT_NEAR(arrows[c.arrow].direction.y, c.direction.y, 1e-4f);
  }
  // With all living bots in view, or none alive, there is nothing to point at.
  EXPECT_TRUE(
      ChooseEdgeArrows(view, {}, {{{1.0f, 0.0f, 1.0f}, true}, {{50.0f, 0.0f, 0.0f}, false}}, 3)
          .empty());
  EXPECT_EQ(ChooseEdgeArrows(view, {}, targets, 1).size(), 1u);
}

TEST(BotRadar, StandsArrowsOnTheScreensBorderBelowTheTopPanel) {
  const eng::Vec2 screen{540.0f, 960.0f};
  struct Case {
    eng::Vec2 direction;
    eng::Vec2 at;
  };
  const float diagonal = std::sqrt(0.5f);
  for (const Case& c : {Case{{1.0f, 0.0f}, {500.0f, 480.0f}}, Case{{-1.0f, 0.0f}, {40.0f, 480.0f}},
                        Case{{0.0f, 1.0f}, {270.0f, 860.0f}}, Case{{0.0f, -1.0f}, {270.0f, 40.0f}},
                        Case{{diagonal, diagonal}, {500.0f, 710.0f}}}) {
    SCOPED_TRACE(testing::Message() << c.direction.x << ", " << c.direction.y);
    const eng::Vec2 at = EdgePoint(c.direction, screen, 40.0f, 100.0f);
    EXPECT_NEAR(at.x, c.at.x, 1e-3f);
    EXPECT_NEAR(at.y, c.at.y, 1e-3f);
  }
}

}  // namespace
}  // namespace gunrush
