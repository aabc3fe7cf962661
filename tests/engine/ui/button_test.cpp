/*
 * Sends pointer events straight to the UI system and counts the clicks that reach a button. The
 * fixture builds a small canvas whose window coordinates are known, and each test changes one
 * thing, such as the cover, the draw order or the button's state, before tapping. A click needs a
 * press and a release by the same pointer on the same button, and the topmost widget that accepts
 * pointers decides who gets it. Most tests run no frame, so layout and hits must be up to date at
 * the moment of the event.
 */
#include "engine/ui/button.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace eng {
namespace {

// A 1080 x 1920 window (canvas scale 1):
// Canvas
//   Button   400 x 200 at the centre: window x 340..740, y 860..1060    [Image, Button]
//     Label  fills the button                                           [Text]
//   Panel    a full-screen cover, switched off unless a test wants it   [Image]
class ButtonTest : public ::testing::Test {
 protected:
  static constexpr Vec2 kInside{540, 960};
  // Above the button but still on the canvas, where nothing is hit while the panel is off.
  static constexpr Vec2 kOutside{540, 300};

  // The reference comes out of world_, so world_ must be declared before ui_.
  ButtonTest() : ui_(world_.Module<UiSystem>()) {
    ui_.SetScreenSize({1080, 1920});
    canvas_ = &world_.CreateObject("Canvas");
    canvas_->AddComponent<Canvas>();
    buttonObject_ = &Widget("Button", *canvas_, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 200});
    buttonObject_->AddComponent<Image>();
    button_ = &buttonObject_->AddComponent<Button>();
    button_->onClick += [this] { ++clicks_; };
    // Anchors at the parent's opposite corners with a size of zero make the label exactly as large
    // as the button; the panel covers the canvas in the same way.
    label_ = &Widget("Label", *buttonObject_, {0, 0}, {1, 1}, {0, 0}).AddComponent<Text>();
    panel_ = &Widget("Panel", *canvas_, {0, 0}, {1, 1}, {0, 0});
    panelImage_ = &panel_->AddComponent<Image>();
    panel_->SetActive(false);
  }

  GameObject& Widget(std::string name, GameObject& parent, Vec2 anchorMin, Vec2 anchorMax,
                     Vec2 size) {
    GameObject& object = world_.CreateObject(std::move(name), &parent.GetTransform());
    auto& layout = object.AddComponent<RectLayout>();
    // When both anchors are the same point, sizeDelta is the widget's whole size; when they are
    // apart, it is added to the span between them.
    layout.anchorMin = anchorMin;
    layout.anchorMax = anchorMax;
    layout.sizeDelta = size;
    return object;
  }

  // Makes the object its parent's last child, drawn above its siblings.
  void MoveLast(GameObject& object) {
    // The parent must be noted first, since after the first SetParent the object's parent is the
    // holder.
    Transform& parent = *object.GetTransform().Parent();
    GameObject& holder = world_.CreateObject("Holder");
    object.GetTransform().SetParent(holder.GetTransform(), false);
    object.GetTransform().SetParent(parent, false);
    // The object has already left the holder, so it is not removed along with it.
    world_.Remove(holder);
  }

  void Tap(Vec2 down, Vec2 up, int pointer = 0) {
    ui_.PointerDown(pointer, down);
    ui_.PointerUp(pointer, up);
  }

  World world_;
  UiSystem& ui_;
  GameObject* canvas_;
  GameObject* buttonObject_;
  Button* button_;
  Text* label_;
  GameObject* panel_;
  Image* panelImage_;
  int clicks_ = 0;
};

TEST_F(ButtonTest, ClickNeedsDownAndUpOnTheButton) {
  Tap(kInside, kInside);
  EXPECT_EQ(clicks_, 1);
  Tap(kInside, kOutside);
  EXPECT_EQ(clicks_, 1) << "released outside";
  Tap(kOutside, kInside);
  EXPECT_EQ(clicks_, 1) << "pressed outside";
  // Both points lie one unit inside the edges at x 340 and 740 and y 860 and 1060; the press and
  // the release may be far apart as long as both are on the button.
  Tap({341, 861}, {739, 1059});
  EXPECT_EQ(clicks_, 2) << "near the corners, inside";
  Tap({339, 960}, {339, 960});
  EXPECT_EQ(clicks_, 2) << "just left of the button";
}

TEST_F(ButtonTest, WindowYGrowsDownwards) {
  // Move the button to the top quarter of the canvas: window y 380..580 from the top.
  buttonObject_->GetComponent<RectLayout>()->anchoredPosition = {0, 480};
  // Layout y grows upwards: the centre moves from 960 to 1440 above the bottom edge, which is 1920
  // - 1440 = 480 from the top. Without the flip the second tap, at 1440, would be the one that
  // clicks.
  Tap({540, 480}, {540, 480});
  EXPECT_EQ(clicks_, 1);
  Tap({540, 1440}, {540, 1440});
  EXPECT_EQ(clicks_, 1) << "the mirror position at the bottom is empty";
}

TEST_F(ButtonTest, SlidingOffAndBackOnStillClicksAndShowsThePress) {
  ui_.PointerDown(0, kInside);
  EXPECT_TRUE(button_->IsPressed());
  // Leaving the button hides the press but does not forget it, so the pointer can come back and
  // still click.
  ui_.PointerMove(0, kOutside);
  EXPECT_FALSE(button_->IsPressed());
  ui_.PointerMove(0, kInside);
  EXPECT_TRUE(button_->IsPressed());
  ui_.PointerUp(0, kInside);
  EXPECT_FALSE(button_->IsPressed());
  EXPECT_EQ(clicks_, 1);

  ui_.PointerDown(0, kInside);
  ui_.PointerCancel(0);
  // The cancel has dropped the press, so this release has nothing to complete.
  ui_.PointerUp(0, kInside);
  EXPECT_EQ(clicks_, 1) << "a cancelled touch clicks nothing";
  EXPECT_FALSE(button_->IsPressed());
}

TEST_F(ButtonTest, EachPointerClicksOnlyWhatItPressed) {
  ui_.PointerDown(1, kInside);
  ui_.PointerDown(2, kOutside);
  // Pointer 1 is still holding the button here; a press remembered without its pointer would make
  // this release count as a click.
  ui_.PointerUp(2, kInside);
  EXPECT_EQ(clicks_, 0) << "the second finger went down elsewhere";
  ui_.PointerUp(1, kInside);
  EXPECT_EQ(clicks_, 1);
}

TEST_F(ButtonTest, CaptionsPassPointersToTheirButtonWhetherOrNotTheyAreTargets) {
  // As a target the label takes the hit and the click goes to the button above it in the
  // hierarchy; otherwise the button's own image is hit. Each pass adds one click.
  for (const bool target : {false, true}) {
    label_->raycastTarget = target;
    Tap(kInside, kInside);
  }
  EXPECT_EQ(clicks_, 2);
}

TEST_F(ButtonTest, CoverDecidesWhetherTheClickGetsThrough) {
  struct Case {
    const char* name;
    bool panelActive;
    bool panelTarget;
    bool panelImageEnabled;
    bool clicks;
  };
  const std::vector<Case> cases = {
      {"covered by a later sibling", true, true, true, false},
      {"cover that lets pointers through", true, false, true, true},
      {"cover with its image switched off", true, true, false, true},
      {"cover switched off", false, true, true, true},
  };
  // The cover stops the tap only when it is active, its image is enabled and that image is a
  // raycast target. Each later case turns off one of the three.
  for (const Case& c : cases) {
    panel_->SetActive(c.panelActive);
    panelImage_->raycastTarget = c.panelTarget;
    panelImage_->SetEnabled(c.panelImageEnabled);
    const int before = clicks_;
    Tap(kInside, kInside);
    EXPECT_EQ(clicks_ - before, c.clicks ? 1 : 0) << c.name;
  }
  const int before = clicks_;
  // An earlier sibling is drawn below the button and does not cover it.
  panel_->SetActive(true);
  panelImage_->raycastTarget = true;
  panelImage_->SetEnabled(true);
  // The order under the canvas changes from Button, Panel to Panel, Button, so the same full cover
  // now lies underneath.
  MoveLast(*buttonObject_);
  Tap(kInside, kInside);
  EXPECT_EQ(clicks_ - before, 1);
}

TEST_F(ButtonTest, SwitchedOffOrInactiveButtonsClickNothingAndStillBlock) {
  // A full-screen button behind everything, to catch clicks that slip through.
  GameObject& back = Widget("Back", *canvas_, {0, 0}, {1, 1}, {0, 0});
  back.AddComponent<Image>();
  int backClicks = 0;
  back.AddComponent<Button>().onClick += [&backClicks] { ++backClicks; };
  // The back button was added last and would lie on top without this move.
  MoveLast(*buttonObject_);

  button_->interactable = false;
  Tap(kInside, kInside);
  EXPECT_EQ(clicks_, 0);
  EXPECT_EQ(backClicks, 0) << "a greyed-out button swallows the pointer";

  button_->interactable = true;
  buttonObject_->SetActive(false);
  Tap(kInside, kInside);
  EXPECT_EQ(clicks_, 0);
  EXPECT_EQ(backClicks, 1) << "an inactive button is not there at all";

  buttonObject_->SetActive(true);
  // This switches off the Button component alone; the Image beside it stays enabled and goes on
  // taking the hit.
  button_->SetEnabled(false);
  Tap(kInside, kInside);
  EXPECT_EQ(clicks_, 0);
  EXPECT_EQ(backClicks, 1) << "the button's image still covers the back button";
}

TEST_F(ButtonTest, HigherSortOrderCanvasTakesThePointerFirst) {
  GameObject& overlay = world_.CreateObject("Overlay");
  overlay.AddComponent<Canvas>().sortOrder = -1;
  GameObject& cover = Widget("Cover", overlay, {0, 0}, {1, 1}, {0, 0});
  // The cover has an image but no button, so a tap that lands on it clicks nothing.
  cover.AddComponent<Image>();
  Tap(kInside, kInside);
  EXPECT_EQ(clicks_, 1) << "the later canvas has the lower sort order";
  overlay.GetComponent<Canvas>()->sortOrder = 1;
  Tap(kInside, kInside);
  EXPECT_EQ(clicks_, 1);
  EXPECT_EQ(ui_.Raycast(kInside), &cover);
  ASSERT_EQ(ui_.ScreenCanvasesInDrawOrder().size(), 2u);
  // Draw order runs from bottom to top, so the canvas that is asked first for a hit stands last in
  // the list.
  EXPECT_EQ(ui_.ScreenCanvasesInDrawOrder().back(), overlay.GetComponent<Canvas>());
}

TEST_F(ButtonTest, HandlerMaySwitchOffItsPanelAndARemovedButtonClicksNothing) {
  // Added after the counting listener, this one switches off the button's own canvas while the
  // click is still being delivered.
  button_->onClick += [this] { canvas_->SetActive(false); };
  Tap(kInside, kInside);
  EXPECT_EQ(clicks_, 1);
  EXPECT_EQ(ui_.Raycast(kInside), nullptr);

  canvas_->SetActive(true);
  ui_.PointerDown(0, kInside);
  // The button goes away between press and release. The frame lets the removal run, and the
  // release must then cope with a press whose button is gone.
  world_.Remove(*buttonObject_);
  world_.HeadlessFrame();
  EXPECT_FALSE(ui_.PointerUp(0, kInside));
  EXPECT_EQ(clicks_, 1);
}

TEST_F(ButtonTest, ReportsWhetherThePointerLandedOnAWidget) {
  EXPECT_TRUE(ui_.PointerDown(0, kInside));
  // The answer is about the place under the pointer now, not about the press that is still being
  // held on the button.
  EXPECT_FALSE(ui_.PointerMove(0, kOutside));
  EXPECT_FALSE(ui_.PointerUp(0, kOutside));
}

TEST_F(ButtonTest, ClonedButtonStartsWithoutTheOriginalsListeners) {
  // The clone joins the canvas as its last child with the same layout, so it covers the original
  // and takes the tap. The original's counter staying at 0 shows that the listener was not copied.
  GameObject& copy = world_.Clone(*buttonObject_, &canvas_->GetTransform());
  Tap(kInside, kInside);
  EXPECT_EQ(ui_.Raycast(kInside), &copy);
  EXPECT_EQ(clicks_, 0);
  EXPECT_TRUE(copy.GetComponent<Button>()->onClick.Empty());
}

}  // namespace
}  // namespace eng
