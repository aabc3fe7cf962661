#include "engine/gfx/instanced_mesh_batch.h"

#include <cstddef>

namespace eng::gl {

static_assert(sizeof(MeshInstance) == 20 * sizeof(float),
              "instances are read as a packed matrix and colour");

InstancedMeshBatch::InstancedMeshBatch(const GpuMesh& mesh)
    : mesh_(&mesh),
      vertexArray_(VertexArrayObject::Create()),
      instanceBuffer_(BufferObject::Create()) {
  glBindVertexArray(vertexArray_.Id());
  mesh.AttachTo();
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.Id());
  constexpr GLsizei kStride = sizeof(MeshInstance);
  for (GLuint column = 0; column < 4; ++column) {
    const GLuint location = kInstanceModelLocation + column;
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(
        location, 4, GL_FLOAT, GL_FALSE, kStride,
        reinterpret_cast<const void*>(offsetof(MeshInstance, model) + sizeof(float) * 4 * column));
    glVertexAttribDivisor(location, 1);
  }
  glEnableVertexAttribArray(kInstanceColorLocation);
  glVertexAttribPointer(kInstanceColorLocation, 4, GL_FLOAT, GL_FALSE, kStride,
                        reinterpret_cast<const void*>(offsetof(MeshInstance, color)));
  glVertexAttribDivisor(kInstanceColorLocation, 1);
  glBindVertexArray(0);
}

void InstancedMeshBatch::Draw(DrawStats& stats) {
  if (instances_.empty()) return;
  glBindVertexArray(vertexArray_.Id());
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.Id());
  // A fresh store each frame: the driver need not wait for last frame's draw to finish reading.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(MeshInstance)),
               instances_.data(), GL_STREAM_DRAW);
  const auto count = static_cast<GLsizei>(instances_.size());
  glDrawElementsInstanced(GL_TRIANGLES, mesh_->IndexCount(), GL_UNSIGNED_SHORT, nullptr, count);
  stats.Count(count);
}

}  // namespace eng::gl
