/*
 * Fills a table with one GPU mesh per primitive shape, at the index its enum value gives.
 */
#include "engine/gfx/primitive_meshes.h"

#include "engine/gfx/primitive_mesh_builder.h"

namespace eng::gl {

PrimitiveMeshes PrimitiveMeshes::Upload() {
  PrimitiveMeshes set;
  for (std::size_t i = 0; i < kShapeCount; ++i) {
    set.meshes_[i] = GpuMesh::Upload(BuildPrimitiveMesh(static_cast<PrimitiveMesh>(i)));
  }
  return set;
}

}  // namespace eng::gl
