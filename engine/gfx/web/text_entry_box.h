#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/event.h"
#include "engine/ui/ui_rect.h"

namespace eng {
class InputField;
class UiSystem;
class World;
}  // namespace eng

namespace eng::web {

// A canvas cannot bring up a phone's keyboard, so while an input field of the screen canvases
// has the focus, the page shows a real text box (an <input> element of the page) over it: the
// field's text, focused, so that the keyboard appears.
//
// - What the player types there reaches the field as edits in code points (DiffText, with the
//   box's caret settling repeated letters), through the field's own editing, so its character
//   limit and its refusal of control characters hold; when the field refuses something the box
//   is given the field's text back. The field's caret follows the box's.
// - Enter in the box (a phone keyboard's go key) submits the field, which drops its focus, and
//   raises onSubmitted.
// - The box losing the focus (the player closed the keyboard, or clicked elsewhere) drops the
//   field's focus.
// - The field losing the focus (a tap elsewhere, a new scene) hides the box.
//
// Update runs after each frame and right after each pointer event, inside the browser's handler
// for it: a box focused from a tap's own handler is what makes a phone open its keyboard.
class TextEntryBox {
 public:
  // `elementId`: the page's <input>, hidden until needed.
  TextEntryBox(World& world, std::string elementId);
  ~TextEntryBox();
  TextEntryBox(const TextEntryBox&) = delete;
  TextEntryBox& operator=(const TextEntryBox&) = delete;

  // `pixelRatio`: buffer pixels per CSS pixel.
  void Update(float pixelRatio);
  bool IsShown() const { return isShown_; }

  // After enter in the box submitted the field: the app's own shortcut (enter plays), as a key
  // press reaches it from the keyboard when no box is up.
  Event<> onSubmitted;

  // From the page's handlers.
  void OnInput(std::string_view value, std::size_t caretCodePoints);
  void OnSubmit();
  void OnFocusLost();

 private:
  struct Placement {
    UiRect field;  // CSS pixels, y down: min is the top-left corner
    float textInset = 0.0f;
    float fontSize = 0.0f;
    bool operator==(const Placement&) const = default;
  };

  Placement PlacementOf(const InputField& field, float pixelRatio) const;
  void Show(const InputField& field, float pixelRatio);
  void Hide();

  UiSystem* ui_;
  std::string elementId_;
  Placement placement_;
  // The text the box holds, as last sent to it or reported by it.
  std::string boxText_;
  bool isShown_ = false;
};

}  // namespace eng::web
