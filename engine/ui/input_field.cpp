/*
 * Edits UTF-8 text by code points and mirrors it into two labels. The editing methods change
 * text_, length_ and the caret together, then call Changed, which raises onValueChanged last, so
 * subscribers see a consistent field. The caret stays within 0 to length_; byte offsets are worked
 * out from it when needed.
 */
#include "engine/ui/input_field.h"

#include <cmath>

#include "engine/core/utf8.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace eng {
namespace {

// C0 and C1 controls and DEL: keys such as enter and backspace arrive as key presses, and a
// one-line field has no use for the rest.
bool IsControl(char32_t codePoint) {
  return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
}

}  // namespace

void InputField::SetText(std::string_view text) {
  const bool changed = Store(text);
  // Set before Changed runs, so that a caret moved by a subscriber is not overwritten.
  state_.caret = length_;
  state_.blinkClock = 0.0f;
  if (changed) Changed();
}

void InputField::SetTextWithoutNotify(std::string_view text) {
  Store(text);
  state_.caret = length_;
  RefreshLabels();
}

bool InputField::Store(std::string_view text) {
  // The limit is for typing: a text set whole (a name kept from an earlier run) is shown whole.
  std::string sanitized = utf8::IsValid(text) ? std::string(text) : utf8::Sanitized(text);
  if (sanitized == text_) return false;
  text_ = std::move(sanitized);
  length_ = utf8::CountCodePoints(text_);
  return true;
}

void InputField::Changed() {
  state_.blinkClock = 0.0f;
  RefreshLabels();
  onValueChanged.Raise(text_);
}

bool InputField::InsertCodePoint(char32_t codePoint) {
  if (!utf8::IsScalarValue(codePoint) || IsControl(codePoint)) return false;
  if (characterLimit > 0 && length_ >= static_cast<std::size_t>(characterLimit)) return false;
  // The offset comes from the old caret, so this precedes the increment.
  text_.insert(CaretByteOffset(), utf8::Encode(codePoint));
  ++length_;
  ++state_.caret;
  Changed();
  return true;
}

bool InputField::InsertText(std::string_view text) {
  bool changed = false;
  for (std::size_t at = 0; at < text.size();) {
    const utf8::Decoded unit = utf8::Decode(text, at);
    at += unit.length;
    // Ends the paste at the limit, whereas a refused control character is only skipped: with limit
    // 5 and length 3, pasting a, newline, b, c adds a and b.
    if (characterLimit > 0 && length_ >= static_cast<std::size_t>(characterLimit)) break;
    // The call stands left of the || so that it still runs once changed is true.
    changed = InsertCodePoint(unit.codePoint) || changed;
  }
  return changed;
}

bool InputField::Backspace() {
  if (state_.caret == 0) return false;
  const std::size_t end = CaretByteOffset();
  // For a one-byte then a two-byte character with the caret at 2, end is 3 and length is 2,
  // leaving one byte.
  const std::size_t length = utf8::LastUnitLength(std::string_view(text_).substr(0, end));
  text_.erase(end - length, length);
  --length_;
  --state_.caret;
  Changed();
  return true;
}

bool InputField::DeleteForward() {
  if (state_.caret >= length_) return false;
  const std::size_t start = CaretByteOffset();
  text_.erase(start, utf8::Decode(text_, start).length);
  --length_;
  Changed();
  return true;
}

std::size_t InputField::CaretByteOffset() const { return utf8::ByteOffsetOf(text_, state_.caret); }

void InputField::SetCaretIndex(std::size_t index) {
  state_.caret = index < length_ ? index : length_;
  state_.blinkClock = 0.0f;
}

void InputField::MoveCaret(int codePoints) {
  // Signed arithmetic lets a step past the start go negative and clamp to 0; SetCaretIndex clamps
  // the other end.
  const auto caret = static_cast<long long>(state_.caret) + codePoints;
  SetCaretIndex(caret < 0 ? 0 : static_cast<std::size_t>(caret));
}

bool InputField::CaretVisible() const {
  if (!state_.focused) return false;
  if (caretBlinkRate <= 0.0f) return true;
  const float period = 1.0f / caretBlinkRate;
  // At 0.5 blinks per second the period is 2 s: lit for the first second, dark for the next.
  return std::fmod(state_.blinkClock, period) < period * 0.5f;
}

Text* InputField::TextLabel() const { return LabelAt(textPath); }

Text* InputField::PlaceholderLabel() const { return LabelAt(placeholderPath); }

Text* InputField::LabelAt(const std::string& path) const {
  if (path.empty()) return nullptr;
  const Transform* found = GetTransform().Find(path);
  return found != nullptr ? found->Owner().GetComponent<Text>() : nullptr;
}

void InputField::RefreshLabels() const {
  // Before the field is on a live object there are no labels to reach; OnCreate catches up.
  if (!state_.live) return;
  if (Text* label = TextLabel()) label->SetText(text_);
  if (Text* placeholder = PlaceholderLabel()) placeholder->SetEnabled(text_.empty());
}

void InputField::OnCreate() {
  state_.live = true;
  // A clone copies the text but not the caret, so it is placed here.
  state_.caret = length_;
}

void InputField::OnEnabled() { RefreshLabels(); }

void InputField::OnDisabled() {
  // An unfocused field must not clear another widget's selection.
  if (!state_.focused) return;
  if (UiSystem* ui = GetWorld().FindModule<UiSystem>()) ui->Deselect();
}

}  // namespace eng
