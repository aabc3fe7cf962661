#pragma once

#include <functional>
#include <string>

#include "engine/core/vec2.h"
#include "engine/platform/window_event.h"

struct EmscriptenTouchEvent;
struct EmscriptenMouseEvent;
struct EmscriptenKeyboardEvent;
struct EmscriptenVisibilityChangeEvent;

namespace eng::web {

// The page's input and lifecycle as the engine's WindowEvents, handed to the sink inside the
// browser's own event handler (between frames), so that what the sink does there counts as the
// player's gesture: a text box focused from a tap brings up the phone's keyboard.
//
// - Touches on the canvas: each finger that goes down, moves, lifts or is cancelled, as pointer
//   (identifier + 1), since the mouse is pointer 0. Positions are the canvas-relative CSS
//   position times the pixel ratio, in the drawing buffer's pixels.
// - The mouse: the main button pressed on the canvas is pointer 0 until released anywhere on
//   the page; moves count only while it is held. A press that brings up a text box keeps the
//   focus there instead of letting the browser move it to the canvas.
// - Keys: the arrows, WASD (by position, whatever the layout), enter, escape, backspace,
//   delete, tab, home and end as keys; a key that types one character also as its code point.
//   While a text box of the page has the focus its keys belong to it and none are reported.
// - visibilitychange: hidden or shown.
// Touches and the keys above are taken from the browser (no scrolling, zooming or emulated
// mouse events follow); other keys keep their usual meaning (reload, developer tools).
class PageEvents {
 public:
  using Sink = std::function<void(const WindowEvent&)>;

  PageEvents(std::string canvasSelector, Sink sink);
  // Removes every handler it installed.
  ~PageEvents();
  PageEvents(const PageEvents&) = delete;
  PageEvents& operator=(const PageEvents&) = delete;

  // Buffer pixels per CSS pixel (WebCanvas::PixelRatio).
  void SetPixelRatio(float ratio) { pixelRatio_ = ratio; }
  bool IsShown() const { return isShown_; }

 private:
  static int OnTouch(int eventType, const EmscriptenTouchEvent* event, void* self);
  static int OnMouse(int eventType, const EmscriptenMouseEvent* event, void* self);
  static int OnKey(int eventType, const EmscriptenKeyboardEvent* event, void* self);
  static int OnVisibility(int eventType, const EmscriptenVisibilityChangeEvent* event, void* self);

  Vec2 ToBuffer(long cssX, long cssY) const;
  bool HandleKey(int eventType, const EmscriptenKeyboardEvent& event);

  std::string canvas_;
  Sink sink_;
  float pixelRatio_ = 1.0f;
  bool isMouseDown_ = false;
  bool isShown_ = true;
};

}  // namespace eng::web
