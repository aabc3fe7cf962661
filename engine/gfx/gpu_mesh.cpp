/*
 * Copies a mesh's vertices and indices into two static GPU buffers and describes their layout to a
 * vertex array. Upload runs once per mesh; AttachTo then runs for each vertex array that is to
 * draw it, with that array already bound.
 */
#include "engine/gfx/gpu_mesh.h"

#include <cstddef>
#include <cstdint>

namespace eng::gl {

static_assert(sizeof(MeshVertex) == 6 * sizeof(float), "vertices are read as six packed floats");

GpuMesh GpuMesh::Upload(const MeshData& mesh) {
  GpuMesh gpu;
  gpu.vertices_ = BufferObject::Create();
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vertices_.Id());
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
               mesh.vertices.data(), GL_STATIC_DRAW);
  gpu.indices_ = BufferObject::Create();
  // Bound to no vertex array here, so the element binding does not stick to a stranger's.
  glBindVertexArray(0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices_.Id());
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint16_t)),
               mesh.indices.data(), GL_STATIC_DRAW);
  gpu.indexCount_ = static_cast<GLsizei>(mesh.indices.size());
  return gpu;
}

void GpuMesh::AttachTo() const {
  // The bound vertex array records the element buffer at once, but takes the vertex buffer only
  // through the glVertexAttribPointer calls, so GL_ARRAY_BUFFER must be bound before them.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_.Id());
  glBindBuffer(GL_ARRAY_BUFFER, vertices_.Id());
  glEnableVertexAttribArray(kPositionLocation);
  glVertexAttribPointer(kPositionLocation, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(kNormalLocation);
  glVertexAttribPointer(kNormalLocation, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
}

}  // namespace eng::gl
