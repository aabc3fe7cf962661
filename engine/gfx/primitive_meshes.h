#pragma once

#include <array>

#include "engine/gfx/gpu_mesh.h"
#include "engine/render/mesh_renderer.h"

namespace eng::gl {

// Every primitive shape, built and uploaded once per context.
class PrimitiveMeshes {
 public:
  static PrimitiveMeshes Upload();

  const GpuMesh& Get(PrimitiveMesh shape) const { return meshes_[static_cast<std::size_t>(shape)]; }

 private:
  static constexpr std::size_t kShapeCount = static_cast<std::size_t>(PrimitiveMesh::kQuad) + 1;
  std::array<GpuMesh, kShapeCount> meshes_;
};

}  // namespace eng::gl
