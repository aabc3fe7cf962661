/*
 * Maps a rectangle's corners into space, counter-clockwise from its minimum with y up.
 */
#include "engine/gfx/surface_map.h"

namespace eng::gl {

QuadBatch::Corners SurfaceMap::Corners(const UiRect& rect) const {
  const SurfaceMap& map = *this;
  return {map(rect.min), map({rect.max.x, rect.min.y}), map(rect.max),
          map({rect.min.x, rect.max.y})};
}

}  // namespace eng::gl
