#pragma once

#include "engine/core/vec2.h"
#include "engine/core/vec3.h"
#include "engine/scene/component.h"

namespace eng {

class GameObject;

// The root of a widget tree: every widget below it lays out inside its rectangle.
//
// A screen canvas covers the window. Its widgets are authored in canvas units against the
// reference resolution, and one canvas unit is ScaleFactor() pixels: the geometric blend
// (width ratio)^(1 - match) x (height ratio)^match, that is a blend of the two ratios in log
// space. With the default match of 0.5 a portrait window and the same window turned to landscape
// get the same scale, and a widget keeps its size relative to the screen's area.
//
// A world canvas lies on its object's local x-y plane, centred on the object's pivot as its own
// RectLayout places it; one canvas unit is worldUnitsPerPixel local units, so the object's scale
// and rotation carry the whole tree (health bars that face the camera and grow with distance).
//
// Only the topmost enabled canvas on a branch counts: a canvas below another lays out as a plain
// widget of the outer one.
class Canvas : public ComponentOf<Canvas> {
 public:
  enum class RenderMode { kScreenSpace, kWorldSpace };

  static constexpr Vec2 kReferenceResolution{1080.0f, 1920.0f};

  RenderMode renderMode = RenderMode::kScreenSpace;
  // Canvas units of the screen the widgets were authored for.
  Vec2 referenceResolution = kReferenceResolution;
  // 0 follows the width ratio only, 1 the height ratio only.
  float matchWidthOrHeight = 0.5f;
  // Screen canvases draw in ascending order and take pointers in descending order; a tie goes to
  // the canvas later in the hierarchy.
  int sortOrder = 0;
  float worldUnitsPerPixel = 0.01f;

  bool IsScreenSpace() const { return renderMode == RenderMode::kScreenSpace; }
  // Pixels per canvas unit for a screen canvas in a window of `screenSize` pixels; 1 for a world
  // canvas, or when either size is not positive.
  float ScaleFactor(Vec2 screenSize) const;
  // A screen canvas's size in canvas units.
  Vec2 CanvasSize(Vec2 screenSize) const;
  // A point of a world canvas's plane, in canvas units from the object's pivot, in world space.
  Vec3 PlaneToWorld(Vec2 point) const;

  // No enabled canvas on an ancestor.
  bool IsRoot() const;
  // The root canvas that holds `widget` (its own or an ancestor's); null outside every canvas.
  static Canvas* RootOf(const GameObject& widget);
};

}  // namespace eng
