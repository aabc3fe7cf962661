#pragma once

#include "engine/core/vec2.h"
#include "engine/scene/component.h"
#include "engine/ui/screen_insets.h"
#include "engine/ui/ui_rect.h"

namespace eng {

class Canvas;

// Where a widget sits inside its parent's rectangle, in canvas units.
//
// The anchors mark a box as fractions of the parent's rectangle ((0, 0) its bottom-left corner,
// (1, 1) its top-right). The widget is that box grown by sizeDelta, so equal anchors give a fixed
// size and spread anchors stretch with the parent. Its pivot, a fraction of its own size, sits at
// the same fraction of the anchor box, moved by anchoredPosition. The object's local scale x and y
// then scale the widget and everything below it about the pivot; a fill bar with its pivot on the
// left edge shrinks towards that edge. Rotation and local position play no part.
//
// An object in a widget tree without a RectLayout takes its parent's rectangle.
class RectLayout : public ComponentOf<RectLayout> {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100.0f, 100.0f};
  Vec2 anchoredPosition;

  // The widget's rectangle, before its own scale, in the units of the parent's rectangle.
  UiRect RectIn(const UiRect& parent) const;
  // The point the widget's scale is taken about, in the same units.
  Vec2 PivotPointIn(const UiRect& parent) const;
};

// A widget's rectangle and how its units map onto the canvas surface (screen pixels for a screen
// canvas, canvas units on the plane for a world canvas): surface = origin + scale * local.
struct WidgetPlacement {
  // In the widget's own units: what its children lay out inside.
  UiRect local;
  Vec2 origin;
  Vec2 scale{1.0f, 1.0f};
  // The root canvas, or null for an object outside every canvas.
  const Canvas* canvas = nullptr;

  UiRect SurfaceRect() const {
    return UiRect::FromCorners(ToSurface(local.min), ToSurface(local.max));
  }
  Vec2 ToSurface(Vec2 localPoint) const {
    return {origin.x + scale.x * localPoint.x, origin.y + scale.y * localPoint.y};
  }
};

// The placement of a root canvas itself: the window's safe area (the whole window without
// insets) for a screen canvas, which scales to the safe area's size; its own RectLayout about its
// pivot for a world canvas.
WidgetPlacement CanvasPlacement(const Canvas& canvas, Vec2 screenSize,
                                const ScreenInsets& insets = {});
// The placement of `child` inside its parent's placement.
WidgetPlacement ChildPlacement(const WidgetPlacement& parent, const Transform& child);
// The same two, given the object's RectLayout (null for none): a painter that looks at every
// component anyway knows it without another search of the components, whose type tests are most
// of a placement's cost.
WidgetPlacement CanvasPlacement(const Canvas& canvas, Vec2 screenSize, const ScreenInsets& insets,
                                const RectLayout* layout);
WidgetPlacement ChildPlacement(const WidgetPlacement& parent, const Transform& child,
                               const RectLayout* layout);
// The placement of any widget, walking up to its root canvas. Outside every canvas the widget
// lays out against a screen of `screenSize` pixels at scale 1.
WidgetPlacement ComputePlacement(const Transform& widget, Vec2 screenSize,
                                 const ScreenInsets& insets = {});
// The widget's rectangle on its canvas surface.
UiRect ComputeRect(const Transform& widget, Vec2 screenSize, const ScreenInsets& insets = {});

}  // namespace eng
