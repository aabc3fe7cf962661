/*
 * Sends each window event to the widgets, the joystick or the keyboard axes, and keeps the record
 * of pointer ownership this relies on. A press is offered to the widgets first; if they take it,
 * its id goes into widgetPointers_ and its later moves and lift follow that record, while other
 * pointers go to the joystick. A key press edits the focused field, then steers, then reaches
 * onKeyPressed. Screen size and insets are both stored, because a change in either lays the
 * joystick out again from the two together.
 */
#include "engine/platform/input_router.h"

#include <algorithm>
#include <optional>

#include "engine/platform/input.h"
#include "engine/platform/visibility.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_system.h"

namespace eng {
namespace {

// Gives nullopt for a key that edits nothing, so the callers skip KeyPress for it.
std::optional<UiKey> EditingKey(Key key) {
  switch (key) {
    case Key::kBackspace:
      return UiKey::kBackspace;
    case Key::kDelete:
      return UiKey::kDelete;
    case Key::kEnter:
      return UiKey::kEnter;
    case Key::kEscape:
      return UiKey::kEscape;
    case Key::kLeft:
      return UiKey::kLeft;
    case Key::kRight:
      return UiKey::kRight;
    case Key::kHome:
      return UiKey::kHome;
    case Key::kEnd:
      return UiKey::kEnd;
    default:
      return std::nullopt;
  }
}

bool IsLetter(Key key) {
  return key == Key::kW || key == Key::kA || key == Key::kS || key == Key::kD;
}

void Erase(std::vector<int>& ids, int id) { std::erase(ids, id); }

}  // namespace

JoystickSettings TouchJoystickLayout(Vec2 screenSize, const ScreenInsets& insets) {
  JoystickSettings settings;
  const Vec2 safe = insets.SafeSize(screenSize);
  const float shorter = std::max(1.0f, std::min(safe.x, safe.y));
  // A shorter side of 800 pixels gives a radius of 100 and a dead zone of 8; below 192 pixels the
  // radius stays at 24 and the dead zone at 3.
  settings.radiusPixels = std::max(24.0f, shorter / 8.0f);
  settings.deadZonePixels = std::max(3.0f, settings.radiusPixels * 0.08f);
  // Window pixels have y down: the safe area's lower half starts halfway down it.
  const Vec2 min{insets.left, insets.top + safe.y * 0.5f};
  settings.region = ScreenRect{min, {insets.left + safe.x, insets.top + safe.y}};
  return settings;
}

InputRouter::InputRouter(World& world) : world_(&world) {}

void InputRouter::SetScreenSize(Vec2 pixels) {
  TouchJoystick& joystick = world_->Module<Input>().Joystick();
  // The same window at another pixel ratio: a finger held on the stick stays where it was.
  if (joystick.IsHeld() && screenSize_.x > 0.0f && screenSize_.y > 0.0f) {
    // Must run before screenSize_ is overwritten, as the scale is new size over old: going from
    // 800 to 1600 pixels wide gives 2.
    joystick.Rescale({pixels.x / screenSize_.x, pixels.y / screenSize_.y});
  }
  screenSize_ = pixels;
  world_->Module<UiSystem>().SetScreenSize(pixels);
  joystick.SetSettings(TouchJoystickLayout(pixels, insets_));
}

void InputRouter::SetSafeInsets(const ScreenInsets& insets) {
  insets_ = insets;
  world_->Module<UiSystem>().SetSafeInsets(insets);
  world_->Module<Input>().Joystick().SetSettings(TouchJoystickLayout(screenSize_, insets));
}

void InputRouter::Handle(const WindowEvent& event) {
  using Type = WindowEvent::Type;
  switch (event.type) {
    case Type::kKeyDown:
    case Type::kKeyRepeat:
    case Type::kKeyUp:
      HandleKey(event);
      break;
    case Type::kText:
      world_->Module<UiSystem>().TextInput(event.codePoint);
      break;
    case Type::kPointerDown:
      PointerDown(event.pointerId, event.position);
      break;
    case Type::kPointerMove:
      PointerMove(event.pointerId, event.position);
      break;
    case Type::kPointerUp:
      PointerUp(event.pointerId, event.position, false);
      break;
    case Type::kPointerCancel:
      PointerUp(event.pointerId, event.position, true);
      break;
    case Type::kShown:
      SetShown(true);
      break;
    case Type::kHidden:
      SetShown(false);
      break;
    case Type::kResized:
      SetScreenSize(event.size);
      break;
  }
}

bool InputRouter::IsWidgetPointer(int pointerId) const {
  return std::find(widgetPointers_.begin(), widgetPointers_.end(), pointerId) !=
         widgetPointers_.end();
}

void InputRouter::PointerDown(int pointerId, Vec2 position) {
  // A second down without an up: the first press is over.
  if (std::find(heldPointers_.begin(), heldPointers_.end(), pointerId) != heldPointers_.end()) {
    // Passed as cancelled, so a widget's press ends through PointerCancel and not as a lift that
    // may click.
    PointerUp(pointerId, position, true);
  }
  // Recorded whoever takes the press, even while paused, so that a repeated down is noticed.
  heldPointers_.push_back(pointerId);
  if (world_->Module<UiSystem>().PointerDown(pointerId, position)) {
    widgetPointers_.push_back(pointerId);
    return;
  }
  // A paused game takes no steering, as a hidden one gets none.
  if (world_->Module<Visibility>().IsPaused()) return;
  world_->Module<Input>().Joystick().PointerDown(pointerId, position);
}

void InputRouter::PointerMove(int pointerId, Vec2 position) {
  if (IsWidgetPointer(pointerId)) {
    world_->Module<UiSystem>().PointerMove(pointerId, position);
  } else {
    // Also gets moves of pointers the joystick was not offered, such as a press made while paused.
    world_->Module<Input>().Joystick().PointerMove(pointerId, position);
  }
}

void InputRouter::PointerUp(int pointerId, Vec2 position, bool isCancelled) {
  Erase(heldPointers_, pointerId);
  if (IsWidgetPointer(pointerId)) {
    Erase(widgetPointers_, pointerId);
    UiSystem& ui = world_->Module<UiSystem>();
    if (isCancelled) {
      ui.PointerCancel(pointerId);
    } else {
      // May click a button that loads another scene: it happens at the end of the next frame.
      ui.PointerUp(pointerId, position);
    }
    return;
  }
  world_->Module<Input>().Joystick().PointerUp(pointerId);
}

void InputRouter::HandleKey(const WindowEvent& event) {
  UiSystem& ui = world_->Module<UiSystem>();
  KeyboardAxes& keyboard = world_->Module<Input>().Keyboard();
  const bool isTyping = ui.Focused() != nullptr;
  switch (event.type) {
    case WindowEvent::Type::kKeyUp:
      // Releases pass even while typing or paused; otherwise a key held since before then would
      // stay down in the axes.
      keyboard.KeyUp(event.key);
      return;
    case WindowEvent::Type::kKeyRepeat:
      // Holding enter gives the field one KeyPress, from the first press, while a held backspace
      // gives another with each repeat.
      if (isTyping && event.key != Key::kEnter) {
        if (const auto editing = EditingKey(event.key)) ui.KeyPress(*editing);
      }
      return;
    default:
      break;
  }
  if (isTyping) {
    if (const auto editing = EditingKey(event.key)) ui.KeyPress(*editing);
  }
  const bool isPaused = world_->Module<Visibility>().IsPaused();
  // While typing, W is kept from the axes, but the left arrow goes to both the field and the axes.
  if ((!isTyping || !IsLetter(event.key)) && !isPaused) keyboard.KeyDown(event.key);
  onKeyPressed.Raise(event.key);
}

void InputRouter::SetShown(bool shown) {
  if (shown == isShown_) return;
  isShown_ = shown;
  if (!shown) {
    world_->Module<Input>().ReleaseAll();
    UiSystem& ui = world_->Module<UiSystem>();
    // The joystick was let go by ReleaseAll, so the widgets' pointers are what remains to cancel.
    // With both lists cleared, a lift reported after this is treated as a pointer no widget owns.
    for (const int pointer : widgetPointers_) ui.PointerCancel(pointer);
    widgetPointers_.clear();
    heldPointers_.clear();
  }
  // Through the pause's gate: a window shown again while paused stays paused.
  world_->Module<Visibility>().SetWindowShown(shown);
}

}  // namespace eng
