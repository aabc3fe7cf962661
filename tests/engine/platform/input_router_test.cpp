#include "engine/platform/input_router.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/input.h"
#include "engine/platform/platform_services.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace eng {
namespace {

using Type = WindowEvent::Type;

// A 1080 x 1920 window (canvas scale 1), positions with y down:
// Canvas
//   Button      400 x 200 in the lower half, centred on (540, 1500)   [Image, Button]
//   InputField  600 x 120 in the upper half, centred on (540, 400)    [Image, InputField]
//     Text Area / Text                                                [Text]
class InputRouterTest : public ::testing::Test {
 protected:
  static constexpr Vec2 kScreen{1080, 1920};
  static constexpr Vec2 kOnButton{540, 1500};
  static constexpr Vec2 kOnField{540, 400};
  static constexpr Vec2 kLowerGround{200, 1200};
  static constexpr Vec2 kUpperGround{200, 700};

  InputRouterTest() : router_(world_) {
    router_.SetScreenSize(kScreen);
    GameObject& canvas = world_.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& button = Widget("Button", canvas, {0, 960 - 1500}, {400, 200});
    button.AddComponent<Image>();
    button.AddComponent<Button>().onClick += [this] { ++clicks_; };
    GameObject& field = Widget("InputField", canvas, {0, 960 - 400}, {600, 120});
    field.AddComponent<Image>();
    field_ = &field.AddComponent<InputField>();
    GameObject& area = world_.CreateObject("Text Area", &field.GetTransform());
    world_.CreateObject("Text", &area.GetTransform()).AddComponent<Text>();
    router_.onKeyPressed += [this](Key key) { pressed_.push_back(key); };
    world_.Module<PlatformServices>().Social().Initialize(
        [] {}, [this](bool shown) { visibility_.push_back(shown); });
  }

  GameObject& Widget(std::string name, GameObject& parent, Vec2 offset, Vec2 size) {
    GameObject& object = world_.CreateObject(std::move(name), &parent.GetTransform());
    auto& layout = object.AddComponent<RectLayout>();
    layout.anchoredPosition = offset;
    layout.sizeDelta = size;
    return object;
  }

  void Send(Type type, Vec2 at, int pointer = 0) {
    router_.Handle(WindowEvent::Pointer(type, pointer, at));
  }
  void Press(Key key) {
    router_.Handle(WindowEvent::KeyDown(key));
    router_.Handle(WindowEvent::KeyUp(key));
  }
  Vec2 Axes() { return world_.Module<Input>().Axes(); }
  TouchJoystick& Joystick() { return world_.Module<Input>().Joystick(); }

  World world_;
  InputRouter router_;
  InputField* field_ = nullptr;
  int clicks_ = 0;
  std::vector<Key> pressed_;
  std::vector<bool> visibility_;
};

TEST_F(InputRouterTest, APressOnAWidgetNeverSteersAndOneElsewhereInTheLowerHalfDoes) {
  // On the button, dragged into the lower half's open ground: still the button's pointer.
  Send(Type::kPointerDown, kOnButton);
  Send(Type::kPointerMove, kLowerGround);
  EXPECT_FALSE(Joystick().IsHeld());
  EXPECT_EQ(Axes(), Vec2{});
  Send(Type::kPointerMove, kOnButton);
  Send(Type::kPointerUp, kOnButton);
  EXPECT_EQ(clicks_, 1);

  // Open ground in the upper half is outside the joystick's region.
  Send(Type::kPointerDown, kUpperGround);
  EXPECT_FALSE(Joystick().IsHeld());
  Send(Type::kPointerUp, kUpperGround);

  Send(Type::kPointerDown, kLowerGround);
  ASSERT_TRUE(Joystick().IsHeld());
  const float radius = Joystick().Settings().radiusPixels;
  Send(Type::kPointerMove, kLowerGround + Vec2{radius, -radius});  // right and up the screen
  EXPECT_GT(Axes().x, 0.5f);
  EXPECT_GT(Axes().y, 0.5f);
  // A second finger tapping the button clicks it and leaves the stick alone.
  Send(Type::kPointerDown, kOnButton, 1);
  Send(Type::kPointerUp, kOnButton, 1);
  EXPECT_EQ(clicks_, 2);
  EXPECT_GT(Axes().x, 0.5f);
  Send(Type::kPointerUp, kLowerGround);
  EXPECT_EQ(Axes(), Vec2{});
}

TEST_F(InputRouterTest, TypingGoesToTheFocusedFieldAndLettersDoNotSteerMeanwhile) {
  router_.Handle(WindowEvent::KeyDown(Key::kW));
  EXPECT_EQ(Axes().y, 1.0f) << "nothing focused: W steers";
  router_.Handle(WindowEvent::KeyUp(Key::kW));

  Send(Type::kPointerDown, kOnField);
  Send(Type::kPointerUp, kOnField);
  ASSERT_TRUE(field_->IsFocused());
  for (const char32_t c : std::u32string_view(U"Mr.Пер4иk")) router_.Handle(WindowEvent::Text(c));
  router_.Handle(WindowEvent::KeyDown(Key::kBackspace));
  router_.Handle(WindowEvent::KeyRepeat(Key::kBackspace));
  router_.Handle(WindowEvent::KeyUp(Key::kBackspace));
  router_.Handle(WindowEvent::Text(U'и'));
  EXPECT_EQ(field_->GetText(), "Mr.Пер4и");
  router_.Handle(WindowEvent::KeyDown(Key::kW));
  EXPECT_EQ(Axes(), Vec2{}) << "W is typing while the field has the focus";
  router_.Handle(WindowEvent::KeyUp(Key::kW));

  std::vector<std::string> submitted;
  field_->onSubmit += [&](const std::string& text) { submitted.push_back(text); };
  Press(Key::kEnter);
  EXPECT_EQ(submitted, std::vector<std::string>{"Mr.Пер4и"});
  EXPECT_FALSE(field_->IsFocused());
  // Repeats are not presses; the app hears each real press once, after the field had it.
  EXPECT_EQ(pressed_, (std::vector<Key>{Key::kW, Key::kBackspace, Key::kW, Key::kEnter}));
}

TEST_F(InputRouterTest, HidingReportsOnceAndLetsGoOfEverythingHeld) {
  router_.Handle(WindowEvent::KeyDown(Key::kRight));
  Send(Type::kPointerDown, kLowerGround, 3);
  Send(Type::kPointerDown, kOnButton, 4);
  router_.Handle(WindowEvent::Visibility(false));
  router_.Handle(WindowEvent::Visibility(false));
  EXPECT_EQ(visibility_, std::vector<bool>{false});
  EXPECT_FALSE(router_.IsShown());
  EXPECT_EQ(Axes(), Vec2{});
  EXPECT_FALSE(Joystick().IsHeld());
  // The button's press was cancelled: its lift, reported after focus returns, clicks nothing.
  router_.Handle(WindowEvent::Visibility(true));
  Send(Type::kPointerUp, kOnButton, 4);
  EXPECT_EQ(clicks_, 0);
  EXPECT_EQ(visibility_, (std::vector<bool>{false, true}));
}

TEST_F(InputRouterTest, AResizeRescalesTheWidgetsAndTheJoystick) {
  router_.Handle(WindowEvent::Resized({540, 960}));
  EXPECT_EQ(world_.Module<UiSystem>().ScreenSize(), (Vec2{540, 960}));
  EXPECT_EQ(Joystick().Settings().radiusPixels, 540.0f / 8.0f);
  // The button scaled with the window: its centre is now at half the old position.
  Send(Type::kPointerDown, kOnButton * 0.5f);
  Send(Type::kPointerUp, kOnButton * 0.5f);
  EXPECT_EQ(clicks_, 1);
}

TEST_F(InputRouterTest, AHeldStickKeepsItsValueWhenThePixelRatioChanges) {
  const float radius = Joystick().Settings().radiusPixels;
  Send(Type::kPointerDown, kLowerGround);
  Send(Type::kPointerMove, kLowerGround + Vec2{radius * 0.5f, 0});
  const Vec2 before = Axes();
  // The page draws at 7/8 of its pixels now; the finger has not moved, so its position (in the
  // new pixels) is 7/8 of the old one.
  const float scale = 0.875f;
  router_.Handle(WindowEvent::Resized(kScreen * scale));
  Send(Type::kPointerMove, (kLowerGround + Vec2{radius * 0.5f, 0}) * scale);
  EXPECT_NEAR(Axes().x, before.x, 1e-4f);
  EXPECT_NEAR(Axes().y, before.y, 1e-4f);
  EXPECT_NEAR(Joystick().Centre().x, kLowerGround.x * scale, 1e-3f);
}

TEST_F(InputRouterTest, SafeAreaInsetsMoveTheWidgetsAndKeepTheJoystickOffTheEdges) {
  // A 1080 x 1920 window with 120 pixels hidden at the top and 80 at the bottom and left.
  const ScreenInsets insets{80, 120, 0, 80};
  router_.SetSafeInsets(insets);
  const UiSystem& ui = world_.Module<UiSystem>();
  EXPECT_EQ(ui.SafeInsets(), insets);
  const UiRect button = ui.RectOf(world_.FindObject("Canvas/Button")->GetTransform());
  // Laid out in the 1000 x 1720 safe area: its centre moved right by half the left inset.
  EXPECT_NEAR(button.Center().x, 80.0f + 1000.0f * 0.5f, 1e-3f);
  EXPECT_GE(button.min.y, 80.0f);
  const Vec2 buttonCentre{button.Center().x, 1920.0f - button.Center().y};
  Send(Type::kPointerDown, buttonCentre);
  Send(Type::kPointerUp, buttonCentre);
  EXPECT_EQ(clicks_, 1);

  const JoystickSettings& joystick = Joystick().Settings();
  EXPECT_EQ(joystick.radiusPixels, 1000.0f / 8.0f);  // the safe area is 1000 wide
  struct Case {
    Vec2 at;
    bool steers;
  };
  const std::vector<Case> cases = {
      {{40, 1700}, false},   // under the left inset
      {{540, 1880}, false},  // on the bottom inset
      {{540, 960}, false},   // above the safe area's lower half, which starts at 120 + 860
      {{540, 1100}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
    Send(Type::kPointerDown, c.at, 3);
    EXPECT_EQ(Joystick().IsHeld(), c.steers);
    Send(Type::kPointerUp, c.at, 3);
  }
  // A resize keeps the insets.
  router_.Handle(WindowEvent::Resized({540, 960}));
  EXPECT_EQ(Joystick().Settings().region->min.x, 80.0f);
}

}  // namespace
}  // namespace eng
