/*
 * Finds the widget under a window position and routes pointer and keyboard input to it. Raycast
 * searches the canvases and their trees from the front backwards, and SelectableAt climbs from the
 * object hit to the selectable that takes the pointer. A press stays in pointers_ until release,
 * cancel or scene unload, and a click needs down and up on the same selectable. Keyboard input
 * goes to the field in focused_, which Select sets. Both lists hold widgets by Ref, since handlers
 * may free them.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/selectable.h"

namespace eng {
namespace {

bool HasRaycastTarget(const GameObject& object) {
  return std::any_of(object.Components().begin(), object.Components().end(),
                     [](const auto& component) {
                       const auto* graphic = dynamic_cast<const Graphic*>(component.get());
                       return graphic != nullptr && graphic->IsRaycastTarget();
                     });
}

// Children are drawn after their parent and later siblings after earlier ones, so the walk runs
// backwards through the children before looking at the node itself.
GameObject* HitBelow(const Transform& node, const WidgetPlacement& placement, Vec2 point);

GameObject* HitNode(const Transform& node, const WidgetPlacement& placement, Vec2 point) {
  // An inactive object hides its whole subtree from pointers.
  if (!node.Owner().ActiveInHierarchy()) return nullptr;
  // Children are tried even when the point is outside this node's own rectangle, so a child that
  // sticks out of its parent can still be hit.
  if (GameObject* hit = HitBelow(node, placement, point)) return hit;
  if (HasRaycastTarget(node.Owner()) && placement.SurfaceRect().Contains(point)) {
    return &node.Owner();
  }
  return nullptr;
}

GameObject* HitBelow(const Transform& node, const WidgetPlacement& placement, Vec2 point) {
  for (int i = node.ChildCount() - 1; i >= 0; --i) {
    const Transform& child = *node.Child(i);
    if (GameObject* hit = HitNode(child, ChildPlacement(placement, child), point)) return hit;
  }
  return nullptr;
}

// Starts at the object itself and climbs. A disabled selectable is passed over, while an enabled
// one that is not interactable still ends the search.
Selectable* NearestSelectable(const GameObject& object) {
  for (const Transform* at = &object.GetTransform(); at != nullptr; at = at->Parent()) {
    for (const auto& component : at->Owner().Components()) {
      auto* selectable = dynamic_cast<Selectable*>(component.get());
      if (selectable != nullptr && selectable->IsActiveAndEnabled()) return selectable;
    }
  }
  return nullptr;
}

}  // namespace

// --- Pointers ---

bool UiSystem::PointerDown(int pointerId, Vec2 windowPosition) {
  ReleasePointer(pointerId);  // a down without its up: the old press is void
  bool overTarget = false;
  Selectable* selectable = SelectableAt(windowPosition, overTarget);
  if (selectable != nullptr) {
    // Recorded as not over, so that SetOver sees a change and counts the press.
    pointers_.push_back({pointerId, selectable->GetRef(), false});
    SetOver(pointers_.back(), true);
  }
  // The cast gives null for a button or for no selectable at all, and that drops the focus. It
  // comes last because focus handlers run inside it.
  Select(dynamic_cast<InputField*>(selectable));
  return overTarget;
}

bool UiSystem::PointerMove(int pointerId, Vec2 windowPosition) {
  bool overTarget = false;
  Selectable* selectable = SelectableAt(windowPosition, overTarget);
  if (PointerState* pointer = FindPointer(pointerId)) {
    // The null test matters: a press whose widget is gone would otherwise match empty space, null
    // against null.
    SetOver(*pointer, selectable != nullptr && pointer->pressed.Get() == selectable);
  }
  return overTarget;
}

bool UiSystem::PointerUp(int pointerId, Vec2 windowPosition) {
  bool overTarget = false;
  Selectable* selectable = SelectableAt(windowPosition, overTarget);
  const PointerState* pointer = FindPointer(pointerId);
  // Worked out before the release, which erases the entry that pointer refers to. The click comes
  // after it, so the handler no longer finds this press counted and may remove the widget.
  const bool clicked =
      selectable != nullptr && pointer != nullptr && pointer->pressed.Get() == selectable;
  ReleasePointer(pointerId);
  if (clicked) selectable->OnPointerClick();
  return overTarget;
}

void UiSystem::PointerCancel(int pointerId) { ReleasePointer(pointerId); }

Selectable* UiSystem::SelectableAt(Vec2 windowPosition, bool& overTarget) const {
  GameObject* hit = Raycast(windowPosition);
  overTarget = hit != nullptr;
  if (hit == nullptr) return nullptr;
  // The nearest selectable takes the pointer even when it cannot act on it: a greyed-out button
  // must not pass its clicks to a panel behind or above it.
  Selectable* selectable = NearestSelectable(*hit);
  return selectable != nullptr && selectable->IsInteractable() ? selectable : nullptr;
}

UiSystem::PointerState* UiSystem::FindPointer(int pointerId) {
  const auto it = std::find_if(pointers_.begin(), pointers_.end(),
                               [pointerId](const PointerState& p) { return p.id == pointerId; });
  return it == pointers_.end() ? nullptr : &*it;
}

// Counts a pointer once at most, by acting only on a change. With two fingers on one button the
// count is 2; when one slides off it falls to 1 and the button still looks pressed.
void UiSystem::SetOver(PointerState& pointer, bool over) {
  if (pointer.over == over) return;
  pointer.over = over;
  if (auto* selectable = static_cast<Selectable*>(pointer.pressed.Get())) {
    selectable->pressingPointers_ += over ? 1 : -1;
  }
}

void UiSystem::ReleasePointer(int pointerId) {
  PointerState* pointer = FindPointer(pointerId);
  if (pointer == nullptr) return;
  // Gives the press back to the widget's count before the entry is lost.
  SetOver(*pointer, false);
  pointers_.erase(pointers_.begin() + (pointer - pointers_.data()));
}

// --- Keyboard ---

void UiSystem::TextInput(char32_t codePoint) {
  if (InputField* field = Focused()) field->InsertCodePoint(codePoint);
}

void UiSystem::TextInput(std::string_view utf8Text) {
  if (InputField* field = Focused()) field->InsertText(utf8Text);
}

void UiSystem::KeyPress(UiKey key) {
  InputField* field = Focused();
  if (field == nullptr) return;
  switch (key) {
    case UiKey::kBackspace:
      field->Backspace();
      break;
    case UiKey::kDelete:
      field->DeleteForward();
      break;
    case UiKey::kLeft:
      field->MoveCaret(-1);
      break;
    case UiKey::kRight:
      field->MoveCaret(1);
      break;
    case UiKey::kHome:
      field->SetCaretIndex(0);
      break;
    case UiKey::kEnd:
      field->SetCaretIndex(field->Length());
      break;
    case UiKey::kEscape:
      Deselect();
      break;
    case UiKey::kEnter:
      field->onSubmit.Raise(field->GetText());
      // A submit handler may have moved the focus on; only this field's focus ends here.
      if (Focused() == field) Deselect();
      break;
  }
}

// --- Focus ---

InputField* UiSystem::Focused() const { return static_cast<InputField*>(focused_.Get()); }

void UiSystem::Select(InputField* field) {
  // A field that cannot be focused is treated as null, so asking for it still drops the current
  // focus.
  if (field != nullptr && !field->IsInteractable()) field = nullptr;
  InputField* old = Focused();
  // Selecting the focused field again raises no events and leaves its caret alone.
  if (old == field) return;
  // Taken before any handler runs, so that it can tell afterwards whether the field still exists.
  const Ref<Component> next = field != nullptr ? field->GetRef() : Ref<Component>{};
  // Cleared before onDeselect, so a handler that selects another field does not deselect the old
  // one twice. The focus such a handler sets then stands, and this call gives way to it.
  focused_ = {};
  if (old != nullptr) {
    old->state_.focused = false;
    old->onDeselect.Raise(old->GetText());
  }
  // The deselect handlers may have switched the new field off or freed it.
  if (!next || !field->IsInteractable() || Focused() != nullptr) return;
  focused_ = next;
  field->state_.focused = true;
  field->SetCaretIndex(field->Length());
  field->onSelect.Raise(field->GetText());
}

// --- Queries ---

GameObject* UiSystem::Raycast(Vec2 windowPosition) const {
  // Flips y to point upwards: on a window 1920 pixels high, window y 100 becomes 1820.
  const Vec2 point = WindowToSurface(windowPosition);
  const std::vector<Canvas*> canvases = ScreenCanvasesInDrawOrder();
  // The last canvas drawn is on top, so it is tried first.
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    const Transform& root = (*it)->GetTransform();
    if (GameObject* hit = HitNode(root, CanvasPlacement(**it, screenSize_, safeInsets_), point))
      return hit;
  }
  return nullptr;
}

std::vector<Canvas*> UiSystem::ScreenCanvasesInDrawOrder() const {
  std::vector<Canvas*> canvases = world_->FindComponents<Canvas>();
  // Nested canvases are left out because the walk down from their root reaches them.
  std::erase_if(canvases, [](const Canvas* canvas) {
    return !canvas->IsActiveAndEnabled() || !canvas->IsScreenSpace() || !canvas->IsRoot();
  });
  // Stable, so canvases with equal sortOrder keep the order in which FindComponents lists them.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
  return canvases;
}

UiRect UiSystem::RectOf(const Transform& widget) const {
  return ComputeRect(widget, screenSize_, safeInsets_);
}

// --- Frame hooks ---

void UiSystem::AnimationStep(float /*deltaTime*/) {
  if (InputField* field = Focused()) field->AdvanceBlink(world_->GetTime().UnscaledDeltaTime());
}

// No click or onDeselect follows: a pointer still held down has no entry left when it comes up.
void UiSystem::SceneUnloaded() {
  pointers_.clear();
  focused_ = {};
}

}  // namespace eng
