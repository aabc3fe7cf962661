#pragma once

#include <algorithm>

#include "engine/core/vec2.h"

namespace eng {

// An axis-aligned rectangle on a widget surface: screen pixels with the origin at the bottom-left
// corner and y growing upwards for a screen canvas, canvas units on the canvas plane for a world
// canvas.
struct UiRect {
  Vec2 min;
  Vec2 max;

  static UiRect FromCorners(Vec2 a, Vec2 b) {
    return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
  }

  Vec2 Size() const { return max - min; }
  Vec2 Center() const { return (min + max) * 0.5f; }
  // The point at a fraction of the size: (0, 0) is the bottom-left corner, (1, 1) the top-right.
  Vec2 PointAt(Vec2 fraction) const {
    return {min.x + (max.x - min.x) * fraction.x, min.y + (max.y - min.y) * fraction.y};
  }
  // Edges included, so a pointer on the border of two touching widgets hits one of them.
  bool Contains(Vec2 point) const {
    return point.x >= min.x && point.x <= max.x && point.y >= min.y && point.y <= max.y;
  }
  bool operator==(const UiRect&) const = default;
};

}  // namespace eng
