/*
 * Checks how a panel's widgets are moved and scaled to fit canvases of different shapes. Each test
 * builds the small panel below, hands its root to a fitter, calls Fit with a canvas size and reads
 * the widgets' positions and scales back. Fit may be called repeatedly on one fitter, and each
 * result must depend on the authored layout and the given size alone.
 */
#include "game/presentation/screen_fit.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/ui/rect_layout.h"

namespace gunrush {
namespace {

// A panel with a title high up and a button low down, authored for a 1080 x 1920 canvas.
struct Panel {
  // Members are built from top to bottom: the log needs its stream, the world needs the log and
  // the objects need the world. The constructor then adds the layouts.
  std::ostringstream logText;
  eng::Log log{logText};
  eng::World world{log};
  eng::GameObject& root = world.CreateObject("Panel");
  eng::GameObject& title = world.CreateObject("Title", &root.GetTransform());
  eng::GameObject& button = world.CreateObject("Button", &root.GetTransform());
  eng::GameObject& corner = world.CreateObject("Corner", &root.GetTransform());

  Panel() {
    // The title spans 410 to 630 in height and the button below spans -240 to -80, so the block is
    // 630 + 240 = 870 units high and, by the title, 900 wide.
    Place(title, {900.0f, 220.0f}, {0.0f, 520.0f});
    Place(button, {520.0f, 160.0f}, {0.0f, -160.0f});
    auto& corner = Place(this->corner, {100.0f, 100.0f}, {10.0f, 10.0f});
    // Anchored at (0, 0), this widget is not part of the block, and its position must survive
    // fitting.
    corner.anchorMin = corner.anchorMax = {0.0f, 0.0f};
  }

  static eng::RectLayout& Place(eng::GameObject& object, eng::Vec2 size, eng::Vec2 at) {
    auto& layout = object.AddComponent<eng::RectLayout>();
    layout.sizeDelta = size;
    layout.anchoredPosition = at;
    return layout;
  }
  static eng::Vec2 At(const eng::GameObject& object) {
    return object.GetComponent<eng::RectLayout>()->anchoredPosition;
  }
};

TEST(PanelFitter, LeavesAPanelThatFitsAsAuthored) {
  Panel panel;
  PanelFitter fitter(panel.root.GetTransform());
  fitter.Fit({1080.0f, 1920.0f});
  EXPECT_EQ(Panel::At(panel.title), (eng::Vec2{0.0f, 520.0f}));
  EXPECT_EQ(panel.title.GetTransform().LocalScale(), (eng::Vec3{1.0f, 1.0f, 1.0f}));
}

TEST(PanelFitter, BringsTheBlockInsideAWideScreenAndShrinksItOnlyWhenItMust) {
  struct Case {
    eng::Vec2 panel;
    float scale;
  };
  // The block is 900 x 870 units: a 1920 x 1080 canvas holds it whole; 1000 x 700 does not.
  for (const Case& c : {Case{{1920.0f, 1080.0f}, 1.0f}, Case{{1000.0f, 700.0f}, 640.0f / 870.0f}}) {
    SCOPED_TRACE(testing::Message() << c.panel.x << " x " << c.panel.y);
    Panel panel;
    PanelFitter fitter(panel.root.GetTransform());
    fitter.Fit(c.panel);
    // On the 1080 high canvas half is at most 540, so the title's top at 630 must come down
    // although the block fits unscaled. On the 700 high one the expected scale leaves 640 units of
    // height for 870.
    const float half = c.panel.y * 0.5f - PanelFitter::kMargin;
    const float scale = panel.title.GetTransform().LocalScale().x;
    EXPECT_NEAR(scale, c.scale, 1e-4f);
    EXPECT_LE(Panel::At(panel.title).y + 110.0f * scale, half + 1e-3f) << "the title is whole";
    EXPECT_GE(Panel::At(panel.button).y - 80.0f * scale, -half - 1e-3f) << "the button is whole";
    // The authored gap between the two centres is 520 + 160 = 680, and it has to shrink by the
    // same factor as the widgets.
    EXPECT_NEAR(Panel::At(panel.title).y - Panel::At(panel.button).y, 680.0f * scale, 1e-3f)
        << "the block keeps its spacing";
    EXPECT_EQ(Panel::At(panel.corner), (eng::Vec2{10.0f, 10.0f})) << "corner widgets stay";
  }
  // Fitting again for the first shape restores the authored layout.
  Panel panel;
  PanelFitter fitter(panel.root.GetTransform());
  fitter.Fit({1000.0f, 700.0f});
  // The fitter has already moved and shrunk the panel, so this passes only if it works from the
  // authored values and not from its last result.
  fitter.Fit({1080.0f, 1920.0f});
  EXPECT_EQ(Panel::At(panel.title), (eng::Vec2{0.0f, 520.0f}));
}

}  // namespace
}  // namespace gunrush
