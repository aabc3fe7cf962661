/*
 * Collects a matrix and colour per object in one lane of a stream buffer and draws them all with
 * one instanced call. The constructor records the mesh and instance attributes in a vertex array;
 * Draw uploads the stream and points the instance attributes again if the stream's layout has
 * changed since.
 */
#include "engine/gfx/instanced_mesh_batch.h"

#include <cstddef>

namespace eng::gl {

static_assert(sizeof(MeshInstance) == 20 * sizeof(float),
              "instances are read as a packed matrix and colour");

InstancedMeshBatch::InstancedMeshBatch(const GpuMesh& mesh, StreamBuffer* stream)
    : mesh_(&mesh),
      stream_(stream),
      lane_(stream_->AddLane()),
      vertexArray_(VertexArrayObject::Create()),
      pointedLayout_(stream_->Layout()) {
  glBindVertexArray(vertexArray_.Id());
  mesh.AttachTo();
  for (GLuint column = 0; column < 4; ++column) {
    glEnableVertexAttribArray(kInstanceModelLocation + column);
    // A divisor of 1 steps the attribute once per instance instead of once per vertex.
    glVertexAttribDivisor(kInstanceModelLocation + column, 1);
  }
  glEnableVertexAttribArray(kInstanceColorLocation);
  glVertexAttribDivisor(kInstanceColorLocation, 1);
  PointInstances();
  glBindVertexArray(0);
}

void InstancedMeshBatch::Add(const Mat4& model, const Color& color) {
  const MeshInstance instance{model, color};
  stream_->Append(lane_, &instance, sizeof instance);
}

// Needs this batch's vertex array bound, as both callers make sure. A matrix attribute takes four
// locations, one per column of 16 bytes, so column 2 starts 32 bytes into the matrix.
void InstancedMeshBatch::PointInstances() {
  glBindBuffer(GL_ARRAY_BUFFER, stream_->Id());
  constexpr GLsizei kStride = sizeof(MeshInstance);
  const std::size_t base = stream_->Offset(lane_);
  for (GLuint column = 0; column < 4; ++column) {
    glVertexAttribPointer(kInstanceModelLocation + column, 4, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<const void*>(base + offsetof(MeshInstance, model) +
                                                        sizeof(float) * 4 * column));
  }
  glVertexAttribPointer(kInstanceColorLocation, 4, GL_FLOAT, GL_FALSE, kStride,
                        reinterpret_cast<const void*>(base + offsetof(MeshInstance, color)));
  pointedLayout_ = stream_->Layout();
}

void InstancedMeshBatch::Draw(DrawStats& stats) {
  const std::size_t count = Size();
  if (count == 0) return;
  stream_->Upload();
  glBindVertexArray(vertexArray_.Id());
  // Compared after Upload, so a layout change made there is picked up before drawing.
  if (pointedLayout_ != stream_->Layout()) PointInstances();
  glDrawElementsInstanced(GL_TRIANGLES, mesh_->IndexCount(), GL_UNSIGNED_SHORT, nullptr,
                          static_cast<GLsizei>(count));
  stats.Count(static_cast<int>(count));
}

}  // namespace eng::gl
