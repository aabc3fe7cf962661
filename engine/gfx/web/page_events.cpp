#include "engine/gfx/web/page_events.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <string_view>

#include "engine/core/utf8.h"

namespace eng::web {
namespace {

// The mouse's pointer id; a touch's is its identifier plus one.
constexpr int kMousePointer = 0;
constexpr unsigned short kMainButton = 0;

// clang-format off
EM_JS(int, IsTextBoxFocused, (), {
  var focused = document.activeElement;
  return focused && (focused.tagName === 'INPUT' || focused.tagName === 'TEXTAREA') ? 1 : 0;
});
// clang-format on

// By physical position, so WASD steer on any layout.
Key KeyOfCode(std::string_view code) {
  struct Mapping {
    std::string_view code;
    Key key;
  };
  static constexpr Mapping kMappings[] = {
      {"ArrowUp", Key::kUp},
      {"ArrowDown", Key::kDown},
      {"ArrowLeft", Key::kLeft},
      {"ArrowRight", Key::kRight},
      {"KeyW", Key::kW},
      {"KeyA", Key::kA},
      {"KeyS", Key::kS},
      {"KeyD", Key::kD},
      {"Space", Key::kSpace},
      {"Enter", Key::kEnter},
      {"NumpadEnter", Key::kEnter},
      {"Escape", Key::kEscape},
      {"Backspace", Key::kBackspace},
      {"Delete", Key::kDelete},
      {"Tab", Key::kTab},
      {"Home", Key::kHome},
      {"End", Key::kEnd},
      {"KeyP", Key::kP},
  };
  for (const Mapping& mapping : kMappings) {
    if (mapping.code == code) return mapping.key;
  }
  return Key::kUnknown;
}

// The character a key types: its `key` value when that is one printable code point ("a", "П",
// " "), never a key's name ("Enter", "Shift").
char32_t TypedCodePoint(const EmscriptenKeyboardEvent& event) {
  if (event.ctrlKey || event.metaKey) return 0;
  const std::string_view key(event.key);
  const utf8::Decoded decoded = utf8::Decode(key);
  if (!decoded.valid || decoded.length != key.size()) return 0;
  return decoded.codePoint >= 0x20 && decoded.codePoint != 0x7F ? decoded.codePoint : 0;
}

}  // namespace

PageEvents::PageEvents(std::string canvasSelector, Sink sink)
    : canvas_(std::move(canvasSelector)), sink_(std::move(sink)) {
  const char* canvas = canvas_.c_str();
  emscripten_set_touchstart_callback(canvas, this, EM_TRUE, &PageEvents::OnTouch);
  emscripten_set_touchmove_callback(canvas, this, EM_TRUE, &PageEvents::OnTouch);
  emscripten_set_touchend_callback(canvas, this, EM_TRUE, &PageEvents::OnTouch);
  emscripten_set_touchcancel_callback(canvas, this, EM_TRUE, &PageEvents::OnTouch);
  emscripten_set_mousedown_callback(canvas, this, EM_TRUE, &PageEvents::OnMouse);
  // On the window, so a drag released outside the canvas still ends.
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE,
                                    &PageEvents::OnMouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE,
                                  &PageEvents::OnMouse);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE,
                                  &PageEvents::OnKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &PageEvents::OnKey);
  emscripten_set_visibilitychange_callback(this, EM_TRUE, &PageEvents::OnVisibility);

  EmscriptenVisibilityChangeEvent status{};
  if (emscripten_get_visibility_status(&status) == EMSCRIPTEN_RESULT_SUCCESS && status.hidden) {
    isShown_ = false;
    sink_(WindowEvent::Visibility(false));
  }
}

PageEvents::~PageEvents() {
  const char* canvas = canvas_.c_str();
  emscripten_set_touchstart_callback(canvas, nullptr, EM_TRUE, nullptr);
  emscripten_set_touchmove_callback(canvas, nullptr, EM_TRUE, nullptr);
  emscripten_set_touchend_callback(canvas, nullptr, EM_TRUE, nullptr);
  emscripten_set_touchcancel_callback(canvas, nullptr, EM_TRUE, nullptr);
  emscripten_set_mousedown_callback(canvas, nullptr, EM_TRUE, nullptr);
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
  emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, nullptr);
}

Vec2 PageEvents::ToBuffer(long cssX, long cssY) const {
  return {static_cast<float>(cssX) * pixelRatio_, static_cast<float>(cssY) * pixelRatio_};
}

int PageEvents::OnTouch(int eventType, const EmscriptenTouchEvent* event, void* self) {
  auto& page = *static_cast<PageEvents*>(self);
  WindowEvent::Type type = WindowEvent::Type::kPointerMove;
  switch (eventType) {
    case EMSCRIPTEN_EVENT_TOUCHSTART:
      type = WindowEvent::Type::kPointerDown;
      break;
    case EMSCRIPTEN_EVENT_TOUCHEND:
      type = WindowEvent::Type::kPointerUp;
      break;
    case EMSCRIPTEN_EVENT_TOUCHCANCEL:
      type = WindowEvent::Type::kPointerCancel;
      break;
    default:
      break;
  }
  // The event lists every finger on the screen; only the changed ones are news. A touch-end
  // lists the fingers lifted.
  for (int i = 0; i < event->numTouches; ++i) {
    const EmscriptenTouchPoint& touch = event->touches[i];
    if (!touch.isChanged) continue;
    page.sink_(WindowEvent::Pointer(type, static_cast<int>(touch.identifier) + 1,
                                    page.ToBuffer(touch.targetX, touch.targetY)));
  }
  return EM_TRUE;
}

int PageEvents::OnMouse(int eventType, const EmscriptenMouseEvent* event, void* self) {
  auto& page = *static_cast<PageEvents*>(self);
  // The canvas covers the page from its top-left corner, so window positions are canvas ones.
  const Vec2 position = page.ToBuffer(event->targetX, event->targetY);
  switch (eventType) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
      if (event->button != kMainButton || page.isMouseDown_) return EM_FALSE;
      page.isMouseDown_ = true;
      page.sink_(WindowEvent::Pointer(WindowEvent::Type::kPointerDown, kMousePointer, position));
      // The press's usual action moves the focus to the canvas. When it has just brought up a
      // text box, that would take the focus straight off it again; otherwise it is left alone
      // (it is what focuses the page inside a frame).
      return IsTextBoxFocused() != 0 ? EM_TRUE : EM_FALSE;
    case EMSCRIPTEN_EVENT_MOUSEMOVE:
      if (!page.isMouseDown_) return EM_FALSE;
      page.sink_(WindowEvent::Pointer(WindowEvent::Type::kPointerMove, kMousePointer, position));
      return EM_FALSE;
    case EMSCRIPTEN_EVENT_MOUSEUP:
      if (event->button != kMainButton || !page.isMouseDown_) return EM_FALSE;
      page.isMouseDown_ = false;
      page.sink_(WindowEvent::Pointer(WindowEvent::Type::kPointerUp, kMousePointer, position));
      return EM_FALSE;
    default:
      return EM_FALSE;
  }
}

int PageEvents::OnKey(int eventType, const EmscriptenKeyboardEvent* event, void* self) {
  return static_cast<PageEvents*>(self)->HandleKey(eventType, *event) ? EM_TRUE : EM_FALSE;
}

bool PageEvents::HandleKey(int eventType, const EmscriptenKeyboardEvent& event) {
  if (IsTextBoxFocused() != 0) return false;
  const Key key = KeyOfCode(event.code);
  const bool isDown = eventType == EMSCRIPTEN_EVENT_KEYDOWN;
  if (key != Key::kUnknown) {
    if (!isDown) {
      sink_(WindowEvent::KeyUp(key));
    } else {
      sink_(event.repeat ? WindowEvent::KeyRepeat(key) : WindowEvent::KeyDown(key));
    }
  }
  const char32_t typed = isDown ? TypedCodePoint(event) : 0;
  if (typed != 0) sink_(WindowEvent::Text(typed));
  // Taking a typing key would stop the browser's own shortcuts on it; the mapped keys would
  // scroll or move the focus.
  return key != Key::kUnknown;
}

int PageEvents::OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* self) {
  auto& page = *static_cast<PageEvents*>(self);
  const bool shown = event->hidden == EM_FALSE;
  if (shown == page.isShown_) return EM_FALSE;
  page.isShown_ = shown;
  // A finger or button held while the page was hidden never reports its lift here.
  if (!shown) page.isMouseDown_ = false;
  page.sink_(WindowEvent::Visibility(shown));
  return EM_FALSE;
}

}  // namespace eng::web
