#include "engine/ui/rect_layout.h"

#include <vector>

#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"

namespace eng {
namespace {

Vec2 Scale2(const Transform& transform) {
  const Vec3 scale = transform.LocalScale();
  return {scale.x, scale.y};
}

// The widget's rectangle and the point its scale is taken about, from one reading of its anchor
// box.
struct Frame {
  UiRect rect;
  Vec2 pivotPoint;
};

Frame FrameIn(const RectLayout& layout, const UiRect& parent) {
  const UiRect box{parent.PointAt(layout.anchorMin), parent.PointAt(layout.anchorMax)};
  const Vec2 pivotPoint = box.PointAt(layout.pivot) + layout.anchoredPosition;
  const Vec2 size = box.max - box.min + layout.sizeDelta;
  const Vec2 min{pivotPoint.x - size.x * layout.pivot.x, pivotPoint.y - size.y * layout.pivot.y};
  return {{min, min + size}, pivotPoint};
}

}  // namespace

UiRect RectLayout::RectIn(const UiRect& parent) const { return FrameIn(*this, parent).rect; }

Vec2 RectLayout::PivotPointIn(const UiRect& parent) const {
  return FrameIn(*this, parent).pivotPoint;
}

WidgetPlacement CanvasPlacement(const Canvas& canvas, Vec2 screenSize, const ScreenInsets& insets) {
  return CanvasPlacement(
      canvas, screenSize, insets,
      canvas.IsScreenSpace() ? nullptr : canvas.GetGameObject().GetComponent<RectLayout>());
}

WidgetPlacement CanvasPlacement(const Canvas& canvas, Vec2 screenSize, const ScreenInsets& insets,
                                const RectLayout* layout) {
  WidgetPlacement placement;
  placement.canvas = &canvas;
  if (canvas.IsScreenSpace()) {
    const Vec2 safe = insets.SafeSize(screenSize);
    const float scale = canvas.ScaleFactor(safe);
    // The canvas's size as CanvasSize gives it, from the one scale factor (two logarithms and a
    // power).
    placement.local = {{0.0f, 0.0f}, safe / scale};
    placement.scale = {scale, scale};
    // Surfaces have y up: the bottom inset lifts the canvas's origin.
    placement.origin = {insets.left, insets.bottom};
    return placement;
  }
  if (layout != nullptr) {
    const Vec2 size = layout->sizeDelta;
    const Vec2 min{-size.x * layout->pivot.x, -size.y * layout->pivot.y};
    placement.local = {min, min + size};
  }
  return placement;
}

WidgetPlacement ChildPlacement(const WidgetPlacement& parent, const Transform& child) {
  return ChildPlacement(parent, child, child.Owner().GetComponent<RectLayout>());
}

WidgetPlacement ChildPlacement(const WidgetPlacement& parent, const Transform& child,
                               const RectLayout* layout) {
  if (layout == nullptr) return parent;
  WidgetPlacement placement = parent;
  const Frame frame = FrameIn(*layout, parent.local);
  placement.local = frame.rect;
  // Scaling about the pivot p: parent point = p + s * (q - p), composed with the parent's map.
  const Vec2 p = frame.pivotPoint;
  const Vec2 s = Scale2(child);
  placement.origin = parent.ToSurface({p.x - s.x * p.x, p.y - s.y * p.y});
  placement.scale = {parent.scale.x * s.x, parent.scale.y * s.y};
  return placement;
}

WidgetPlacement ComputePlacement(const Transform& widget, Vec2 screenSize,
                                 const ScreenInsets& insets) {
  // Walk up to the root canvas (or the top of the tree), then lay out
  // downwards: each rectangle depends on every rectangle above it.
  std::vector<const Transform*> chain;
  const Canvas* root = Canvas::RootOf(widget.Owner());
  for (const Transform* at = &widget; at != nullptr; at = at->Parent()) {
    if (root != nullptr && &at->Owner() == &root->GetGameObject()) break;
    chain.push_back(at);
  }
  WidgetPlacement placement;
  if (root != nullptr) {
    placement = CanvasPlacement(*root, screenSize, insets);
  } else {
    placement.local = {{0.0f, 0.0f}, screenSize};
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    placement = ChildPlacement(placement, **it);
  return placement;
}

UiRect ComputeRect(const Transform& widget, Vec2 screenSize, const ScreenInsets& insets) {
  return ComputePlacement(widget, screenSize, insets).SurfaceRect();
}

}  // namespace eng
