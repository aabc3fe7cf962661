#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/event.h"
#include "engine/ui/selectable.h"

namespace eng {

class Text;

// A one-line text input. Its text is always well-formed UTF-8 and is edited one code point at a
// time: typing inserts a code point at the caret, backspace removes the whole code point before
// it, and no edit ever leaves half of a multi-byte character behind. The caret is an index in
// code points.
//
// The field shows its text in the label at textPath below it, and the label at placeholderPath
// only while the text is empty (that label is enabled and disabled). A pointer going down on the
// field selects it; keyboard text then goes to it until the pointer goes down elsewhere, enter
// submits, or the field is switched off.
class InputField : public ComponentOf<InputField, Selectable> {
 public:
  static constexpr float kDefaultCaretBlinkRate = 0.85f;

  // Typing stops at this many code points; 0 for no limit. SetText is not limited.
  int characterLimit = 0;
  std::string textPath = "Text Area/Text";
  std::string placeholderPath = "Text Area/Placeholder";
  // Caret blinks per second of real time; 0 keeps it lit.
  float caretBlinkRate = kDefaultCaretBlinkRate;

  // Each raised with the current text. Subscribers run inside the call that caused them (a
  // pointer event, a key, SetText) and may change the text or switch the field off.
  Event<const std::string&> onSelect;
  Event<const std::string&> onDeselect;
  // After every change of the text, by typing or by SetText.
  Event<const std::string&> onValueChanged;
  // When enter is pressed in the focused field, before it loses focus.
  Event<const std::string&> onSubmit;

  const std::string& GetText() const { return text_; }
  // Replaces the text (ill-formed bytes become U+FFFD; the character limit, which is for typing,
  // does not apply) and puts the caret at its end; raises onValueChanged when the text changed.
  void SetText(std::string_view text);
  void SetTextWithoutNotify(std::string_view text);

  // Editing at the caret; each returns whether the text changed and raises onValueChanged if so.
  // A code point that is a control character or no Unicode scalar value is refused, as is one
  // past the character limit.
  bool InsertCodePoint(char32_t codePoint);
  // Inserts each code point of a UTF-8 string (a paste) until the limit is reached.
  bool InsertText(std::string_view text);
  bool Backspace();
  bool DeleteForward();

  std::size_t CaretIndex() const { return state_.caret; }
  std::size_t CaretByteOffset() const;
  void SetCaretIndex(std::size_t index);
  void MoveCaret(int codePoints);
  std::size_t Length() const { return length_; }

  bool IsFocused() const { return state_.focused; }
  // Whether the caret is lit now: focused, and in the lit half of its blink.
  bool CaretVisible() const;

  // The labels below the field; null when the path leads nowhere or holds no label.
  Text* TextLabel() const;
  Text* PlaceholderLabel() const;

 protected:
  void OnCreate() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  friend class UiSystem;

  // Runtime state that a copy (a clone) does not inherit: a clone is not focused, and it finds
  // its own labels once it comes to life.
  struct State {
    std::size_t caret = 0;
    float blinkClock = 0.0f;
    bool focused = false;
    bool live = false;

    State() = default;
    State(const State&) {}
    State& operator=(const State&) { return *this; }
  };

  bool Store(std::string_view text);
  void Changed();
  void RefreshLabels() const;
  Text* LabelAt(const std::string& path) const;
  void AdvanceBlink(float realSeconds) { state_.blinkClock += realSeconds; }

  std::string text_;
  std::size_t length_ = 0;
  State state_;
};

}  // namespace eng
