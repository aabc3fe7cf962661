#pragma once

#include "engine/core/vec2.h"
#include "engine/platform/key.h"

namespace eng {

// One thing that happened to a window or page between two frames, in the engine's own terms, as
// a platform backend reports it. Positions are framebuffer pixels with the origin at the
// top-left corner and y growing downwards (as pointer and touch events report them).
struct WindowEvent {
  enum class Type {
    kKeyDown,
    // A held key's auto-repeat: editing keys act again, steering keys change nothing.
    kKeyRepeat,
    kKeyUp,
    // A typed character (a Unicode code point), after the keyboard layout and dead keys.
    kText,
    kPointerDown,
    kPointerMove,
    kPointerUp,
    // The platform took the pointer away (a gesture, the app losing focus): no click follows.
    kPointerCancel,
    // Shown and in focus again; hidden, minimised or out of focus.
    kShown,
    kHidden,
    // The framebuffer has a new size in pixels.
    kResized,
  };

  Type type = Type::kKeyDown;
  Key key = Key::kUnknown;
  char32_t codePoint = 0;
  // The mouse is pointer 0; touches bring their own ids.
  int pointerId = 0;
  Vec2 position;
  Vec2 size;

  static WindowEvent KeyDown(Key key) { return Keyed(Type::kKeyDown, key); }
  static WindowEvent KeyRepeat(Key key) { return Keyed(Type::kKeyRepeat, key); }
  static WindowEvent KeyUp(Key key) { return Keyed(Type::kKeyUp, key); }
  static WindowEvent Text(char32_t codePoint) {
    WindowEvent event;
    event.type = Type::kText;
    event.codePoint = codePoint;
    return event;
  }
  static WindowEvent Pointer(Type type, int pointerId, Vec2 position) {
    WindowEvent event;
    event.type = type;
    event.pointerId = pointerId;
    event.position = position;
    return event;
  }
  static WindowEvent Visibility(bool shown) {
    WindowEvent event;
    event.type = shown ? Type::kShown : Type::kHidden;
    return event;
  }
  static WindowEvent Resized(Vec2 size) {
    WindowEvent event;
    event.type = Type::kResized;
    event.size = size;
    return event;
  }

 private:
  static WindowEvent Keyed(Type type, Key key) {
    WindowEvent event;
    event.type = type;
    event.key = key;
    return event;
  }
};

}  // namespace eng
