#pragma once

#include "engine/core/color.h"
#include "engine/gfx/draw_stats.h"
#include "engine/gfx/gl_handle.h"
#include "engine/gfx/gpu_mesh.h"
#include "engine/gfx/mat4.h"
#include "engine/gfx/shared_or_own.h"
#include "engine/gfx/stream_buffer.h"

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
// call. The mesh must outlive the batch, and so must the stream it writes its instances into
// (one of its own when given none). Typical use, each frame: Clear, Add per object, then Draw
// with the lit shader in use.
class InstancedMeshBatch {
 public:
  explicit InstancedMeshBatch(const GpuMesh& mesh, StreamBuffer* stream = nullptr);

  void Clear() { stream_->ClearLane(lane_); }
  void Add(const Mat4& model, const Color& color);
  std::size_t Size() const { return stream_->Size(lane_) / sizeof(MeshInstance); }

  // Draws the instances in one call with the program in use, uploading the stream first when
  // anything was added to it; nothing when the batch is empty. Leaves its vertex array bound.
  void Draw(DrawStats& stats);

 private:
  void PointInstances();

  const GpuMesh* mesh_;
  SharedOrOwn<StreamBuffer> stream_;
  StreamBuffer::Lane lane_;
  VertexArrayObject vertexArray_;
  // The stream layout the instance attributes point into.
  unsigned pointedLayout_;
};

}  // namespace eng::gl
