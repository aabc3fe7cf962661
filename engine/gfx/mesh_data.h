#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/vec3.h"

namespace eng::gl {

// One corner of a lit mesh: position and unit normal in the mesh's own space.
struct MeshVertex {
  Vec3 position;
  Vec3 normal;
};

// An indexed triangle list on the CPU. Triangles are front-facing when their corners run
// counter-clockwise on screen; in the left-handed world that means cross(b - a, c - a) points
// into the shape, away from the viewer outside it.
struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint16_t> indices;
};

}  // namespace eng::gl
