#pragma once

#include <vector>

#include "engine/core/event.h"
#include "engine/core/vec2.h"
#include "engine/platform/key.h"
#include "engine/platform/touch_joystick.h"
#include "engine/platform/window_event.h"
#include "engine/ui/screen_insets.h"

namespace eng {

class World;

// Where the touch joystick may start and how far it reaches on a screen of `screenSize` pixels:
// a press anywhere in the lower half of the safe area (the screen inside `insets`), pushed all the
// way at an eighth of the safe area's shorter side (room for a thumb, and the arena stays in
// view). A press under a notch or a rounded corner starts nothing.
JoystickSettings TouchJoystickLayout(Vec2 screenSize, const ScreenInsets& insets = {});

// Delivers a window's events to the world, the same way for every backend:
// - A pointer that goes down on a widget of a screen canvas belongs to the widgets until it
//   lifts; any other press may start the touch joystick (in its region: the lower half of the
//   screen), which then follows that pointer. Both only ever see the pointers they took.
// - Arrows and WASD steer through the keyboard axes, except while an input field has the focus:
//   then letters are typing, not steering.
// - Typed characters go to the focused input field; backspace, delete, enter, escape, the
//   arrows, home and end edit it (held keys repeat).
// - Hidden or out of focus: the social platform hears it (the game stops its clock), and every
//   key, pointer and the joystick is let go, since their lifts will be reported elsewhere. Only
//   changes are reported.
// - While the game is paused (Visibility), keys and presses do not steer: the widgets and the
//   app's shortcuts still get them.
// - A new size goes to the widgets (the screen canvases scale to it) and to the joystick's
//   layout, and so do new safe-area insets.
// Events are handled inside the call that hands them over, between frames.
class InputRouter {
 public:
  explicit InputRouter(World& world);

  void Handle(const WindowEvent& event);
  // The framebuffer's size at start-up (a kResized event does the same later).
  void SetScreenSize(Vec2 pixels);
  // What a notch, rounded corners or system bars hide, in window pixels from each edge.
  void SetSafeInsets(const ScreenInsets& insets);

  bool IsShown() const { return isShown_; }
  Vec2 ScreenSize() const { return screenSize_; }

  // Raised for every key pressed (not for repeats), after the widgets and axes have had it: the
  // app's own shortcuts (enter starts the match from the menu).
  Event<Key> onKeyPressed;

 private:
  void PointerDown(int pointerId, Vec2 position);
  void PointerMove(int pointerId, Vec2 position);
  void PointerUp(int pointerId, Vec2 position, bool isCancelled);
  void HandleKey(const WindowEvent& event);
  void SetShown(bool shown);
  bool IsWidgetPointer(int pointerId) const;

  World* world_;
  Vec2 screenSize_;
  ScreenInsets insets_;
  // Pointers that went down on a widget, until they lift.
  std::vector<int> widgetPointers_;
  std::vector<int> heldPointers_;
  bool isShown_ = true;
};

}  // namespace eng
