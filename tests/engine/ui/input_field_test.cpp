/*
 * Drives a text field through taps, typed characters and keys, and checks its text, caret, labels
 * and events. A tap gives the field focus through the UI system, which then passes keyboard input
 * to it until a tap elsewhere, Enter or switching the field off ends the focus. The handlers write
 * to one shared log, so the tests can check the order of events as well as their number. Text is
 * stored as UTF-8, while lengths, caret positions and limits count code points.
 */
#include "engine/ui/input_field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/utf8.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace eng {
namespace {

// The menu's layout, in a 1080 x 1920 window:
// Canvas
//   InputField   600 x 120 at the centre          [RectLayout, Image, InputField]
//     Text Area
//       Text                                      [Text]
//       Placeholder                               [Text]
class InputFieldTest : public ::testing::Test {
 protected:
  // The centre of the field, which spans x 240..840 and y 900..1020.
  static constexpr Vec2 kOnField{540, 960};
  static constexpr Vec2 kElsewhere{100, 100};

  InputFieldTest() : ui_(world_.Module<UiSystem>()) {
    ui_.SetScreenSize({1080, 1920});
    GameObject& canvas = world_.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    fieldObject_ = &world_.CreateObject("InputField", &canvas.GetTransform());
    fieldObject_->AddComponent<RectLayout>().sizeDelta = {600, 120};
    fieldObject_->AddComponent<Image>();
    field_ = &fieldObject_->AddComponent<InputField>();
    GameObject& area = world_.CreateObject("Text Area", &fieldObject_->GetTransform());
    // The labels are not handed to the field; it finds them below its own object, which the clone
    // test relies on.
    label_ = &world_.CreateObject("Text", &area.GetTransform()).AddComponent<Text>();
    placeholder_ = &world_.CreateObject("Placeholder", &area.GetTransform()).AddComponent<Text>();
    placeholder_->SetText("Enter name...");
    field_->onSelect += [this](const std::string& text) { Log("select", text); };
    field_->onDeselect += [this](const std::string& text) { Log("deselect", text); };
    field_->onValueChanged += [this](const std::string& text) { Log("changed", text); };
    field_->onSubmit += [this](const std::string& text) { Log("submit", text); };
  }

  // An entry joins event and text, such as "changed:Ok"; with an empty text it ends in the colon,
  // as in "select:".
  void Log(const std::string& what, const std::string& text) { log_.push_back(what + ":" + text); }
  void Tap(Vec2 position) {
    ui_.PointerDown(0, position);
    ui_.PointerUp(0, position);
  }
  void Type(std::u32string_view codePoints) {
    // One call for each code point, so each accepted character raises a change of its own.
    for (const char32_t c : codePoints) ui_.TextInput(c);
  }

  // Declared before the world: tearing the world down deselects the field, which logs.
  std::vector<std::string> log_;
  World world_;
  UiSystem& ui_;
  GameObject* fieldObject_;
  InputField* field_;
  Text* label_;
  Text* placeholder_;
};

TEST_F(InputFieldTest, TypesCyrillicAndBackspaceRemovesOneCodePoint) {
  Tap(kOnField);
  ASSERT_TRUE(field_->IsFocused());
  Type(U"Пер4ик");
  EXPECT_EQ(field_->GetText(), "Пер4ик");
  EXPECT_EQ(field_->Length(), 6u);
  // Five Cyrillic letters of two bytes each and one digit of one byte make 11 bytes for 6 code
  // points.
  EXPECT_EQ(field_->GetText().size(), 11u);
  EXPECT_EQ(label_->GetText(), "Пер4ик");

  ui_.KeyPress(UiKey::kBackspace);
  EXPECT_EQ(field_->GetText(), "Пер4и");
  EXPECT_EQ(field_->CaretIndex(), 5u);
  // These two remove a two-byte letter and then a one-byte digit, so stepping back by a fixed
  // number of bytes would leave broken text.
  ui_.KeyPress(UiKey::kBackspace);
  ui_.KeyPress(UiKey::kBackspace);
  EXPECT_EQ(field_->GetText(), "Пер");
  EXPECT_TRUE(utf8::IsValid(field_->GetText()));
  EXPECT_EQ(label_->GetText(), "Пер");
}

TEST_F(InputFieldTest, RaisesSelectChangeSubmitAndDeselectInOrder) {
  Tap(kOnField);
  Type(U"Ok");
  ui_.KeyPress(UiKey::kBackspace);
  ui_.KeyPress(UiKey::kEnter);
  // Enter submits first and gives up the focus afterwards, so both events carry the final text
  // "O".
  EXPECT_EQ(log_, (std::vector<std::string>{"select:", "changed:O", "changed:Ok", "changed:O",
                                            "submit:O", "deselect:O"}));
  EXPECT_FALSE(field_->IsFocused());
  EXPECT_EQ(ui_.Focused(), nullptr);
}

TEST_F(InputFieldTest, KeyboardTextGoesOnlyToTheFocusedField) {
  Type(U"a");
  EXPECT_EQ(field_->GetText(), "") << "nothing is focused yet";
  Tap(kOnField);
  Type(U"b");
  Tap(kOnField);
  EXPECT_EQ(log_.front(), "select:");
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "select:"), 1) << "a second tap keeps the focus";
  Tap(kElsewhere);
  EXPECT_EQ(log_.back(), "deselect:b");
  Type(U"c");
  // Keys need the focus just as text does, so the "b" survives this backspace.
  ui_.KeyPress(UiKey::kBackspace);
  EXPECT_EQ(field_->GetText(), "b");

  Tap(kOnField);
  fieldObject_->SetActive(false);
  EXPECT_EQ(ui_.Focused(), nullptr) << "switching the field off ends its focus";
  Type(U"d");
  // Switching the field on again does not bring the focus back.
  fieldObject_->SetActive(true);
  EXPECT_EQ(field_->GetText(), "b");

  field_->interactable = false;
  Tap(kOnField);
  EXPECT_FALSE(field_->IsFocused());
}

TEST_F(InputFieldTest, PlaceholderShowsOnlyWhileTheTextIsEmpty) {
  EXPECT_TRUE(placeholder_->Enabled());
  Tap(kOnField);
  Type(U"Я");
  EXPECT_FALSE(placeholder_->Enabled());
  ui_.KeyPress(UiKey::kBackspace);
  EXPECT_TRUE(placeholder_->Enabled());
  field_->SetText("Player");
  EXPECT_FALSE(placeholder_->Enabled());
  EXPECT_EQ(label_->GetText(), "Player");
  field_->SetText("");
  EXPECT_TRUE(placeholder_->Enabled());
  EXPECT_EQ(label_->GetText(), "");
  EXPECT_EQ(placeholder_->GetText(), "Enter name...") << "the placeholder's own text is kept";
}

TEST_F(InputFieldTest, SetTextNotifiesOnlyRealChanges) {
  field_->SetText("Player");
  field_->SetText("Player");
  // The label and the caret follow the new text although no event is raised.
  field_->SetTextWithoutNotify("Kiska");
  EXPECT_EQ(log_, (std::vector<std::string>{"changed:Player"}));
  EXPECT_EQ(label_->GetText(), "Kiska");
  EXPECT_EQ(field_->CaretIndex(), 5u);
}

TEST_F(InputFieldTest, InvalidUtf8IsReplacedAndEditsStayWholeCodePoints) {
  // FF can never occur in UTF-8, and D0 opens a two-byte sequence that is cut off here. Each
  // becomes one replacement character, giving 4 code points with "ab".
  field_->SetText("ab\xFF\xD0");
  EXPECT_EQ(field_->GetText(), "ab\uFFFD\uFFFD");
  EXPECT_EQ(field_->Length(), 4u);
  Tap(kOnField);
  // E2 82 is the start of a three-byte sequence, so the two bytes together give one replacement
  // character. The literal is split because "c" would otherwise be read as another hex digit of
  // the escape.
  ui_.TextInput(
      std::string_view("\xE2\x82"
                       "c"));
  EXPECT_EQ(field_->GetText(),
            "ab\uFFFD\uFFFD\uFFFD"
            "c");
  // The four are the "c" and the three replacement characters, each removed whole.
  for (int i = 0; i < 4; ++i) ui_.KeyPress(UiKey::kBackspace);
  EXPECT_EQ(field_->GetText(), "ab");
  // There are only two characters left, so the last three presses hit an empty field and change
  // nothing.
  for (int i = 0; i < 5; ++i) ui_.KeyPress(UiKey::kBackspace);
  EXPECT_EQ(field_->GetText(), "");

  Text label;
  label.SetText("\xC0\x80ok\xF0\x9F");
  // C0 cannot start a valid sequence and 80 cannot stand alone, so they give two marks; F0 9F is
  // one sequence cut short and gives one.
  EXPECT_EQ(label.GetText(), "\uFFFD\uFFFDok\uFFFD");
}

TEST_F(InputFieldTest, RefusesControlCharactersAndNonScalarValues) {
  Tap(kOnField);
  // Backspace, line feed, delete and 0x85 are control characters; 0xD800 is a surrogate, and
  // 0x110000 lies one past the last code point.
  for (const char32_t c : {char32_t{0x08}, char32_t{'\n'}, char32_t{0x7F}, char32_t{0x85},
                           char32_t{0xD800}, char32_t{0x110000}}) {
    ui_.TextInput(c);
  }
  EXPECT_EQ(field_->GetText(), "");
  EXPECT_EQ(log_, (std::vector<std::string>{"select:"}));
}

TEST_F(InputFieldTest, CharacterLimitCountsCodePointsAndStopsTypingOnly) {
  field_->characterLimit = 3;
  Tap(kOnField);
  Type(U"Перех");
  EXPECT_EQ(field_->GetText(), "Пер");
  ui_.KeyPress(UiKey::kBackspace);
  // "Пе" has room for one more, so the first letter of the string goes in and the other three are
  // dropped.
  ui_.TextInput(std::string_view("ёжик"));
  EXPECT_EQ(field_->GetText(), "Пеё");
  // A text set whole is kept whole; typing still stops, deleting still works.
  field_->SetText("Переход");
  EXPECT_EQ(field_->GetText(), "Переход");
  // Seven characters are already over the limit of 3. Typing is refused, but the text is not cut
  // down to fit.
  Type(U"x");
  EXPECT_EQ(field_->GetText(), "Переход");
  ui_.KeyPress(UiKey::kBackspace);
  EXPECT_EQ(field_->GetText(), "Перехо");
}

TEST_F(InputFieldTest, EditsHappenAtTheCaret) {
  field_->SetText("Пк");
  Tap(kOnField);
  // SetText left the caret at the end, index 2; this puts it at 1, between the two letters.
  ui_.KeyPress(UiKey::kLeft);
  Type(U"ер4и");
  EXPECT_EQ(field_->GetText(), "Пер4ик");
  // The caret is at index 5, and the text before it takes 2 + 2 + 2 + 1 + 2 = 9 bytes.
  EXPECT_EQ(field_->CaretByteOffset(), std::string("Пер4и").size());
  ui_.KeyPress(UiKey::kHome);
  // At index 0 there is nothing before the caret to remove; the Delete that follows takes the
  // first letter.
  ui_.KeyPress(UiKey::kBackspace);
  ui_.KeyPress(UiKey::kDelete);
  EXPECT_EQ(field_->GetText(), "ер4ик");
  ui_.KeyPress(UiKey::kEnd);
  ui_.KeyPress(UiKey::kDelete);
  ui_.KeyPress(UiKey::kRight);
  EXPECT_EQ(field_->CaretIndex(), 5u);
  // A move past either end stops there: 5 - 99 gives 0.
  field_->MoveCaret(-99);
  EXPECT_EQ(field_->CaretIndex(), 0u);
}

TEST_F(InputFieldTest, CaretBlinksOnRealTimeEvenWhenTheGameIsPaused) {
  field_->caretBlinkRate = 1.0f;  // lit for 0.5 s, dark for 0.5 s
  EXPECT_FALSE(field_->CaretVisible());
  Tap(kOnField);
  world_.GetTime().SetTimeScale(0.0f);
  EXPECT_TRUE(field_->CaretVisible());
  // With time scale zero, scaled time stands still; 0.6 s of real time falls in the dark half,
  // between 0.5 and 1.0 s.
  for (int frame = 0; frame < 36; ++frame) world_.HeadlessFrame();  // 0.6 s
  EXPECT_FALSE(field_->CaretVisible());
  Type(U"a");
  EXPECT_TRUE(field_->CaretVisible()) << "typing relights the caret";
}

TEST_F(InputFieldTest, HandlersMayChangeTheTextOrTheFocus) {
  // As the menu does: its select handler empties the field.
  field_->SetText("Player");
  // This handler changes the text while the focus is still being given, and the field must end up
  // both empty and focused.
  field_->onSelect += [this](const std::string&) { field_->SetText(""); };
  Tap(kOnField);
  EXPECT_EQ(field_->GetText(), "");
  EXPECT_TRUE(field_->IsFocused());

  // The field is switched off in the middle of Enter's own work, before Enter has given up the
  // focus itself. The UI system and the field must still agree that nothing is focused.
  field_->onSubmit += [this](const std::string&) { fieldObject_->SetActive(false); };
  ui_.KeyPress(UiKey::kEnter);
  EXPECT_EQ(ui_.Focused(), nullptr);
  EXPECT_FALSE(field_->IsFocused());
}

TEST_F(InputFieldTest, CloneIsUnfocusedAndDrivesItsOwnLabels) {
  field_->SetText("Pe");
  Tap(kOnField);
  // The original is focused while it is copied, but the focus belongs to one field and is not
  // cloned.
  GameObject& copy = world_.Clone(*fieldObject_, fieldObject_->GetTransform().Parent());
  auto* copied = copy.GetComponent<InputField>();
  EXPECT_FALSE(copied->IsFocused());
  EXPECT_EQ(copied->CaretIndex(), 2u);
  copied->SetText("");
  EXPECT_TRUE(copied->PlaceholderLabel()->Enabled());
  // The copy must drive the labels in its own subtree. Had it kept pointers to the original's,
  // clearing it would have shown the original's placeholder over "Pe".
  EXPECT_NE(copied->PlaceholderLabel(), placeholder_);
  EXPECT_FALSE(placeholder_->Enabled());
  EXPECT_EQ(label_->GetText(), "Pe");
}

}  // namespace
}  // namespace eng
