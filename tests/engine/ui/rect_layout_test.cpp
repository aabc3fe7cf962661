#include "engine/ui/rect_layout.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/world.h"
#include "engine/ui/canvas.h"

namespace eng {
namespace {

void ExpectRectNear(const UiRect& actual, const UiRect& expected, const char* what) {
  constexpr float kTolerance = 1e-3f;
  EXPECT_NEAR(actual.min.x, expected.min.x, kTolerance) << what;
  EXPECT_NEAR(actual.min.y, expected.min.y, kTolerance) << what;
  EXPECT_NEAR(actual.max.x, expected.max.x, kTolerance) << what;
  EXPECT_NEAR(actual.max.y, expected.max.y, kTolerance) << what;
}

RectLayout& AddLayout(GameObject& object, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 size,
                      Vec2 position = {}) {
  auto& layout = object.AddComponent<RectLayout>();
  layout.anchorMin = anchorMin;
  layout.anchorMax = anchorMax;
  layout.pivot = pivot;
  layout.sizeDelta = size;
  layout.anchoredPosition = position;
  return layout;
}

TEST(Canvas, ScaleBlendsWidthAndHeightRatiosInLogSpace) {
  struct Case {
    Vec2 screen;
    float match;
    float scale;
  };
  const std::vector<Case> cases = {
      {{1080, 1920}, 0.5f, 1.0f},        {{540, 960}, 0.5f, 0.5f},  {{1920, 1080}, 0.5f, 1.0f},
      {{2560, 1440}, 0.5f, 4.0f / 3.0f}, {{540, 1920}, 0.0f, 0.5f}, {{540, 1920}, 1.0f, 1.0f},
      {{540, 1920}, 0.5f, 0.7071068f},   {{0, 1920}, 0.5f, 1.0f},
  };
  Canvas canvas;
  for (const Case& c : cases) {
    canvas.matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas.ScaleFactor(c.screen), c.scale, 1e-5f)
        << c.screen.x << "x" << c.screen.y << " match " << c.match;
  }
  canvas.renderMode = Canvas::RenderMode::kWorldSpace;
  EXPECT_EQ(canvas.ScaleFactor({540, 960}), 1.0f);
}

// Canvas
//   TopPanel   stretched across the top, 200 units high
//     Kills    fixed 300 x 100, 20 units in from the panel's top-left corner
//   Play       fixed 400 x 150, 300 units below the centre
class LayoutTest : public ::testing::Test {
 protected:
  LayoutTest() {
    GameObject& canvas = world_.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    top_ = &world_.CreateObject("TopPanel", &canvas.GetTransform());
    AddLayout(*top_, {0, 1}, {1, 1}, {0.5f, 1}, {0, 200});
    kills_ = &world_.CreateObject("Kills", &top_->GetTransform());
    AddLayout(*kills_, {0, 1}, {0, 1}, {0, 1}, {300, 100}, {20, -20});
    play_ = &world_.CreateObject("Play", &canvas.GetTransform());
    AddLayout(*play_, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 150}, {0, -300});
  }

  World world_;
  GameObject* top_;
  GameObject* kills_;
  GameObject* play_;
};

TEST_F(LayoutTest, AnchoredRectsFollowTheWindowInPortraitAndLandscape) {
  struct Case {
    const char* name;
    Vec2 screen;
    UiRect top, kills, play;
  };
  const float s = 4.0f / 3.0f;
  const std::vector<Case> cases = {
      // Scale 0.5: the canvas is 1080 x 1920 units.
      {"portrait 540x960",
       {540, 960},
       {{0, 860}, {540, 960}},
       {{10, 900}, {160, 950}},
       {{170, 292.5f}, {370, 367.5f}}},
      // Scale 4/3: the canvas is 1920 x 1080 units.
      {"landscape 2560x1440",
       {2560, 1440},
       {{0, 1440 - 200 * s}, {2560, 1440}},
       {{20 * s, 960 * s}, {320 * s, 1060 * s}},
       {{760 * s, 165 * s}, {1160 * s, 315 * s}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRectNear(ComputeRect(top_->GetTransform(), c.screen), c.top, "TopPanel");
    ExpectRectNear(ComputeRect(kills_->GetTransform(), c.screen), c.kills, "Kills");
    ExpectRectNear(ComputeRect(play_->GetTransform(), c.screen), c.play, "Play");
  }
}

TEST_F(LayoutTest, ScreenCanvasLaysOutInsideTheSafeAreaAndScalesToIt) {
  // A notch of 60 pixels at the top and a home bar of 40 at the bottom of a 540 x 1060 window:
  // the safe area is 540 x 960, so the layout is the 540 x 960 window's, lifted by 40.
  const ScreenInsets notch{0, 60, 0, 40};
  const Vec2 screen{540, 1060};
  ExpectRectNear(ComputeRect(top_->GetTransform(), screen, notch), {{0, 900}, {540, 1000}},
                 "TopPanel");
  ExpectRectNear(ComputeRect(kills_->GetTransform(), screen, notch), {{10, 940}, {160, 990}},
                 "Kills");
  ExpectRectNear(ComputeRect(play_->GetTransform(), screen, notch), {{170, 332.5f}, {370, 407.5f}},
                 "Play");
  // Sideways, the notch on the left: everything moves right by the inset and scales to the rest.
  const ScreenInsets side{100, 0, 20, 0};
  ExpectRectNear(ComputeRect(kills_->GetTransform(), {660, 960}, side), {{110, 900}, {260, 950}},
                 "Kills beside a notch");
  // Insets wider than the window leave a sliver, never a negative size.
  const UiRect squeezed = ComputeRect(top_->GetTransform(), {100, 100}, {80, 0, 80, 0});
  EXPECT_GE(squeezed.Size().x, 0.0f);
}

TEST_F(LayoutTest, ScaleShrinksAWidgetAndItsChildrenAboutItsPivot) {
  // A fill bar: pivot on the left edge, horizontal scale 0.4.
  GameObject& bar = world_.CreateObject("Bar", &play_->GetTransform());
  AddLayout(bar, {0, 0}, {1, 1}, {0, 0.5f}, {0, 0});
  bar.GetTransform().SetLocalScale({0.4f, 1, 1});
  GameObject& mark = world_.CreateObject("Mark", &bar.GetTransform());
  AddLayout(mark, {1, 0}, {1, 1}, {1, 0.5f}, {20, 0});
  GameObject& plain = world_.CreateObject("Plain", &bar.GetTransform());

  const Vec2 screen{1080, 1920};
  ExpectRectNear(ComputeRect(bar.GetTransform(), screen), {{340, 585}, {500, 735}}, "bar");
  // 20 units wide at the bar's right edge before the bar's scale, 8 after it.
  ExpectRectNear(ComputeRect(mark.GetTransform(), screen), {{492, 585}, {500, 735}}, "mark");
  ExpectRectNear(ComputeRect(plain.GetTransform(), screen), {{340, 585}, {500, 735}},
                 "an object without a layout takes its parent's rectangle");
}

TEST_F(LayoutTest, WorldCanvasLaysOutAboutItsPivotOnItsPlane) {
  GameObject& bar = world_.CreateObject("HpBar");
  auto& canvas = bar.AddComponent<Canvas>();
  canvas.renderMode = Canvas::RenderMode::kWorldSpace;
  AddLayout(bar, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 40});
  GameObject& fill = world_.CreateObject("Image_HpCur", &bar.GetTransform());
  AddLayout(fill, {0, 0}, {1, 1}, {0, 0.5f}, {0, 0});
  fill.GetTransform().SetLocalScale({0.25f, 1, 1});
  bar.GetTransform().SetPosition({0, 4.5f, 0});
  bar.GetTransform().SetLocalScale({2, 2, 2});

  // The window size plays no part on a world canvas.
  for (const Vec2 screen : {Vec2{540, 960}, Vec2{2560, 1440}}) {
    ExpectRectNear(ComputeRect(bar.GetTransform(), screen), {{-100, -20}, {100, 20}}, "bar");
    ExpectRectNear(ComputeRect(fill.GetTransform(), screen), {{-100, -20}, {-50, 20}}, "fill");
  }
  const WidgetPlacement placement = ComputePlacement(fill.GetTransform(), {540, 960});
  EXPECT_EQ(placement.canvas, &canvas);
  const Vec3 rightEnd = canvas.PlaneToWorld(placement.SurfaceRect().max);
  EXPECT_NEAR(rightEnd.x, -1.0f, 1e-5f);  // -50 units x 0.01 x scale 2
  EXPECT_NEAR(rightEnd.y, 4.9f, 1e-5f);
}

TEST_F(LayoutTest, NestedCanvasLaysOutAsAPlainWidgetOfTheOuterOne) {
  auto& inner = kills_->AddComponent<Canvas>();
  inner.sortOrder = 5;
  EXPECT_FALSE(inner.IsRoot());
  EXPECT_EQ(Canvas::RootOf(*kills_), world_.FindObject("Canvas")->GetComponent<Canvas>());
  ExpectRectNear(ComputeRect(kills_->GetTransform(), {540, 960}), {{10, 900}, {160, 950}}, "Kills");
}

}  // namespace
}  // namespace eng
