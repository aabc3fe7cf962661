#pragma once

#include <string_view>
#include <vector>

#include "engine/core/vec2.h"
#include "engine/scene/life_token.h"
#include "engine/scene/world_module.h"
#include "engine/ui/screen_insets.h"
#include "engine/ui/ui_rect.h"

namespace eng {

class Canvas;
class Component;
class GameObject;
class InputField;
class Selectable;
class Transform;
class World;

// Keys that mean something to a focused input field.
enum class UiKey { kBackspace, kDelete, kEnter, kEscape, kLeft, kRight, kHome, kEnd };

// Delivers pointers, touches and keyboard text to the widgets of the screen canvases; get it with
// world.Module<UiSystem>().
//
// A pointer lands on the topmost raycast-target graphic under it: canvases in descending sort
// order, and within a canvas later siblings above earlier ones and children above their parent,
// among enabled graphics on active objects. The nearest selectable on that object or above it
// takes the pointer. Going down on an input field focuses it, going down anywhere else drops the
// focus; coming up on the selectable that the same pointer went down on clicks it. World canvases
// take no pointers.
//
// Pointer positions are window pixels with the origin at the top-left corner and y growing
// downwards, as windows and touch screens report them; widget rectangles have y growing upwards.
// The platform layer reports events between frames; each is delivered inside the call that
// reports it.
class UiSystem : public WorldModule {
 public:
  explicit UiSystem(World& world) : world_(&world) {}

  Vec2 ScreenSize() const { return screenSize_; }
  // The window's size in pixels; the screen canvases scale to it.
  void SetScreenSize(Vec2 pixels) { screenSize_ = pixels; }
  const ScreenInsets& SafeInsets() const { return safeInsets_; }
  // What a notch or rounded corners hide of the window: screen canvases lay out inside the rest.
  void SetSafeInsets(const ScreenInsets& insets) { safeInsets_ = insets; }

  // Each returns whether the position is over a raycast target, so that a joystick can leave
  // pointers that the widgets took alone.
  bool PointerDown(int pointerId, Vec2 windowPosition);
  bool PointerMove(int pointerId, Vec2 windowPosition);
  bool PointerUp(int pointerId, Vec2 windowPosition);
  // The platform took the touch away (a gesture, the app losing focus): no click follows.
  void PointerCancel(int pointerId);

  // Typed text for the focused field, one code point or a UTF-8 string of them; ignored when no
  // field is focused.
  void TextInput(char32_t codePoint);
  void TextInput(std::string_view utf8Text);
  void KeyPress(UiKey key);

  InputField* Focused() const;
  // Moves the focus to `field` (null drops it), raising onDeselect on the old field and onSelect
  // on the new one. A field that is not interactable is not focused.
  void Select(InputField* field);
  void Deselect() { Select(nullptr); }

  // The topmost raycast target at a window position, or null.
  GameObject* Raycast(Vec2 windowPosition) const;
  // Root screen canvases that are enabled on active objects, in drawing order.
  std::vector<Canvas*> ScreenCanvasesInDrawOrder() const;
  // A widget's rectangle in surface pixels (y up) for the current screen size.
  UiRect RectOf(const Transform& widget) const;
  Vec2 WindowToSurface(Vec2 windowPosition) const {
    return {windowPosition.x, screenSize_.y - windowPosition.y};
  }

  // Runs the focused field's caret blink on real time, so it blinks on while the game is paused.
  void AnimationStep(float deltaTime) override;
  void SceneUnloaded() override;

 private:
  struct PointerState {
    int id = 0;
    Ref<Component> pressed;
    // Whether the pointer is over the selectable it went down on.
    bool over = false;
  };

  Selectable* SelectableAt(Vec2 windowPosition, bool& overTarget) const;
  PointerState* FindPointer(int pointerId);
  void SetOver(PointerState& pointer, bool over);
  void ReleasePointer(int pointerId);

  World* world_;
  Vec2 screenSize_{1080.0f, 1920.0f};
  ScreenInsets safeInsets_;
  std::vector<PointerState> pointers_;
  Ref<Component> focused_;
};

}  // namespace eng
