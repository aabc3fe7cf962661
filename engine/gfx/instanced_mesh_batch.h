#pragma once

#include <vector>

#include "engine/core/color.h"
#include "engine/gfx/draw_stats.h"
#include "engine/gfx/gl_handle.h"
#include "engine/gfx/gpu_mesh.h"
#include "engine/gfx/mat4.h"

namespace eng::gl {

// Where lit shaders read the per-instance attributes: the model matrix's four columns, then
// the colour.
inline constexpr GLuint kInstanceModelLocation = 2;
inline constexpr GLuint kInstanceColorLocation = 6;

struct MeshInstance {
  Mat4 model;
  Color color;
};

// Many copies of one mesh, each with its own model matrix and colour, drawn by one instanced
// call. The mesh must outlive the batch. Typical use, each frame: Clear, Add per object, then
// Draw with the lit shader in use.
class InstancedMeshBatch {
 public:
  explicit InstancedMeshBatch(const GpuMesh& mesh);

  void Clear() { instances_.clear(); }
  void Add(const Mat4& model, const Color& color) { instances_.push_back({model, color}); }
  std::size_t Size() const { return instances_.size(); }

  // Uploads the instances and draws them all in one call with the program in use; nothing when
  // the batch is empty. Leaves its vertex array bound.
  void Draw(DrawStats& stats);

 private:
  const GpuMesh* mesh_;
  VertexArrayObject vertexArray_;
  BufferObject instanceBuffer_;
  std::vector<MeshInstance> instances_;
};

}  // namespace eng::gl
