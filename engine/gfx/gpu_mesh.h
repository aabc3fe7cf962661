#pragma once

#include <GLES3/gl3.h>

#include "engine/gfx/gl_handle.h"
#include "engine/gfx/mesh_data.h"

namespace eng::gl {

// Where lit shaders read a mesh's vertex attributes.
inline constexpr GLuint kPositionLocation = 0;
inline constexpr GLuint kNormalLocation = 1;

// A mesh uploaded once to GPU buffers: positions and normals interleaved, 16-bit indices.
class GpuMesh {
 public:
  GpuMesh() = default;
  static GpuMesh Upload(const MeshData& mesh);

  // Binds both buffers to the vertex array that is bound now and points the position and
  // normal attributes at the vertex buffer.
  void AttachTo() const;
  GLsizei IndexCount() const { return indexCount_; }

 private:
  BufferObject vertices_;
  BufferObject indices_;
  GLsizei indexCount_ = 0;
};

}  // namespace eng::gl
