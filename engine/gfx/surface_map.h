#pragma once

#include "engine/core/vec2.h"
#include "engine/core/vec3.h"
#include "engine/gfx/quad_batch.h"
#include "engine/ui/ui_rect.h"

namespace eng::gl {

// Where a canvas surface point goes in space: origin + axisX * x + axisY * y. A screen canvas's
// surface is the window in pixels (the identity map, drawn with an orthographic projection); a
// world canvas's is its plane.
struct SurfaceMap {
  Vec3 origin;
  Vec3 axisX{1.0f, 0.0f, 0.0f};
  Vec3 axisY{0.0f, 1.0f, 0.0f};

  Vec3 operator()(Vec2 point) const { return origin + axisX * point.x + axisY * point.y; }
  QuadBatch::Corners Corners(const UiRect& rect) const;
};

}  // namespace eng::gl
