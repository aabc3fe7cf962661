/*
 * Keeps a page text box and the focused input field in step, in both directions. Update carries
 * the field's place and text out to the box. The box's handlers come back through the exported C
 * functions, which turn the pointer given to AttachBox into the object and call OnInput, OnSubmit
 * or OnFocusLost. Both directions share boxText_, the text the box is known to hold: a field that
 * differs from it was changed by the game, not by typing.
 */
#include "engine/gfx/web/text_entry_box.h"

#include <emscripten.h>

#include <algorithm>

#include "engine/platform/text_edit.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

// The page calls these from the box's handlers with the box it was attached to.
extern "C" {
// The text belongs to the page's handler, which frees it after this returns, so it must be copied
// to be kept. A negative caret counts as 0, since the cast would make it a huge index.
EMSCRIPTEN_KEEPALIVE void gunrush_text_entry_input(void* box, const char* value, int caret) {
  static_cast<eng::web::TextEntryBox*>(box)->OnInput(value,
                                                     static_cast<std::size_t>(std::max(caret, 0)));
}
EMSCRIPTEN_KEEPALIVE void gunrush_text_entry_submit(void* box) {
  static_cast<eng::web::TextEntryBox*>(box)->OnSubmit();
}
EMSCRIPTEN_KEEPALIVE void gunrush_text_entry_focus_lost(void* box) {
  static_cast<eng::web::TextEntryBox*>(box)->OnFocusLost();
}
}

namespace eng::web {
namespace {

// Smallest font for the box: phones zoom the page into a text box with a smaller one.
constexpr float kSmallestBoxFont = 16.0f;

// clang-format off
EM_JS(void, AttachBox, (const char* id, void* box), {
  var element = document.getElementById(UTF8ToString(id));
  if (!element) return;
  var send = function() {
    var value = element.value;
    // Input types without a text selection report null; the caret is then taken to be at the end.
    var end = element.selectionEnd === null ? value.length : element.selectionEnd;
    // The caret in code points, as the field counts: a letter outside the BMP is two units here.
    var caret = Array.from(value.slice(0, end)).length;
    // One byte more for the terminating NUL, which lengthBytesUTF8 leaves out.
    var size = lengthBytesUTF8(value) + 1;
    var text = _malloc(size);
    stringToUTF8(value, text, size);
    _gunrush_text_entry_input(box, text, caret);
    _free(text);
  };
  var handlers = {
    input: send,
    keydown: function(event) {
      // While an input method is composing, enter confirms its candidate and must not submit the
      // field.
      if (event.key !== 'Enter' || event.isComposing) return;
      event.preventDefault();
      _gunrush_text_entry_submit(box);
    },
    blur: function() {
      // blur() runs this handler before it returns, so the flag HideBox raises around that call is
      // still set here.
      if (!element.gunrushHiding) _gunrush_text_entry_focus_lost(box);
    }
  };
  for (var name in handlers) element.addEventListener(name, handlers[name]);
  element.gunrushHandlers = handlers;
});

EM_JS(void, DetachBox, (const char* id), {
  var element = document.getElementById(UTF8ToString(id));
  if (!element || !element.gunrushHandlers) return;
  for (var name in element.gunrushHandlers) {
    // Removal needs the very function objects that were added, which is why AttachBox keeps them
    // on the element.
    element.removeEventListener(name, element.gunrushHandlers[name]);
  }
  element.gunrushHandlers = null;
});

// `text` null keeps the box's text and caret as they are.
EM_JS(void, ShowBox, (const char* id, float left, float top, float width, float height,
                      float inset, float fontSize, const char* text), {
  var element = document.getElementById(UTF8ToString(id));
  if (!element) return;
  var style = element.style;
  style.left = left + 'px';
  style.top = top + 'px';
  style.width = width + 'px';
  style.height = height + 'px';
  style.paddingLeft = inset + 'px';
  style.paddingRight = inset + 'px';
  style.fontSize = fontSize + 'px';
  if (text) {
    element.value = UTF8ToString(text);
    element.setSelectionRange(element.value.length, element.value.length);
  }
  element.hidden = false;
  if (document.activeElement !== element) element.focus({preventScroll: true});
});

// Setting the value from a script fires no input event, so this does not come back as an OnInput.
EM_JS(void, SetBoxValue, (const char* id, const char* text), {
  var element = document.getElementById(UTF8ToString(id));
  if (element) element.value = UTF8ToString(text);
});

EM_JS(void, HideBox, (const char* id), {
  var element = document.getElementById(UTF8ToString(id));
  if (!element) return;
  // Hiding it takes the focus away; that is no news to report back.
  element.gunrushHiding = true;
  element.blur();
  element.hidden = true;
  element.gunrushHiding = false;
});
// clang-format on

}  // namespace

TextEntryBox::TextEntryBox(World& world, std::string elementId)
    : ui_(&world.Module<UiSystem>()), elementId_(std::move(elementId)) {
  // The page holds this raw pointer until DetachBox, so the object must stay at one address for as
  // long as the handlers are attached.
  AttachBox(elementId_.c_str(), this);
}

TextEntryBox::~TextEntryBox() {
  if (isShown_) Hide();
  DetachBox(elementId_.c_str());
}

TextEntryBox::Placement TextEntryBox::PlacementOf(const InputField& field, float pixelRatio) const {
  // The floor keeps a ratio of 0 from dividing by zero. A ratio of 2 gives 0.5.
  const float toCss = 1.0f / std::max(pixelRatio, 0.01f);
  const float screenHeight = ui_->ScreenSize().y;
  const UiRect rect = ui_->RectOf(field.GetTransform());
  Placement placement;
  // The UI's y grows upwards and the page's downwards, so max.y becomes the top edge. With a
  // screen 1000 high, a field from y 200 to 260 and a ratio of 2, the box runs from 370 to 400.
  placement.field = {{rect.min.x * toCss, (screenHeight - rect.max.y) * toCss},
                     {rect.max.x * toCss, (screenHeight - rect.min.y) * toCss}};
  const Text* label = field.TextLabel();
  const Canvas* canvas = Canvas::RootOf(field.GetGameObject());
  const float scale =
      canvas != nullptr ? canvas->ScaleFactor(ui_->SafeInsets().SafeSize(ui_->ScreenSize())) : 1.0f;
  if (label != nullptr) {
    // A label starting left of the field would give a negative padding, which CSS does not accept.
    placement.textInset =
        std::max(0.0f, (ui_->RectOf(label->GetTransform()).min.x - rect.min.x) * toCss);
    // From canvas units to buffer pixels, then to CSS pixels: size 24 at scale 1.5 and ratio 2
    // gives 18.
    placement.fontSize = label->fontSize * scale * toCss;
  } else {
    // Without a label, half the field's height: 60 buffer pixels at ratio 2 give 15, which the
    // minimum below raises to 16.
    placement.fontSize = rect.Size().y * 0.5f * toCss;
  }
  placement.fontSize = std::max(placement.fontSize, kSmallestBoxFont);
  return placement;
}

void TextEntryBox::Update(float pixelRatio) {
  const InputField* field = ui_->Focused();
  if (field == nullptr) {
    if (isShown_) Hide();
    return;
  }
  const Placement placement = PlacementOf(*field, pixelRatio);
  // Typed text is no news here, because OnInput has already left boxText_ equal to the field's
  // text.
  const bool isNewText = field->GetText() != boxText_;
  if (isShown_ && placement == placement_ && !isNewText) return;
  placement_ = placement;
  // A box already up keeps the player's caret unless the game changed the text itself.
  if (!isShown_ || isNewText) boxText_ = field->GetText();
  const UiRect& box = placement.field;
  // isShown_ still has its value from before this call, so a first showing sends the text, while a
  // mere change of place sends null.
  ShowBox(elementId_.c_str(), box.min.x, box.min.y, box.Size().x, box.Size().y, placement.textInset,
          placement.fontSize, !isShown_ || isNewText ? boxText_.c_str() : nullptr);
  isShown_ = true;
}

void TextEntryBox::OnInput(std::string_view value, std::size_t caretCodePoints) {
  InputField* field = ui_->Focused();
  if (field == nullptr) return;
  // The edit is replayed through the field's own methods. Backspace deletes before the caret, so
  // the caret goes first to the end of the removed part: with start 1 and removed 2 it is set to
  // 3, and two backspaces bring it to 1, where the insertions begin. The box's caret is applied
  // last, as the insertions move it.
  const TextEdit edit = DiffText(field->GetText(), value, caretCodePoints);
  field->SetCaretIndex(edit.start + edit.removed);
  for (std::size_t i = 0; i < edit.removed; ++i) field->Backspace();
  for (const char32_t codePoint : edit.inserted) field->InsertCodePoint(codePoint);
  field->SetCaretIndex(caretCodePoints);
  boxText_ = std::string(value);
  if (field->GetText() != boxText_) {
    // Refused (past the limit, a control character): the box shows what the field holds.
    boxText_ = field->GetText();
    SetBoxValue(elementId_.c_str(), boxText_.c_str());
  }
}

void TextEntryBox::OnSubmit() {
  if (ui_->Focused() == nullptr) return;
  ui_->KeyPress(UiKey::kEnter);
  // Submitting may have dropped the focus; the box is then hidden at once, before the listeners
  // run, without waiting for the next Update.
  if (ui_->Focused() == nullptr && isShown_) Hide();
  onSubmitted.Raise();
}

void TextEntryBox::OnFocusLost() {
  isShown_ = false;
  HideBox(elementId_.c_str());
  // If the field kept its focus, the next Update would bring the box straight back.
  ui_->Deselect();
}

void TextEntryBox::Hide() {
  isShown_ = false;
  HideBox(elementId_.c_str());
}

}  // namespace eng::web
