#include "engine/gfx/quad_instance_buffer.h"

#include <cstddef>

namespace eng::gl {

static_assert(sizeof(QuadInstance) == 8 * sizeof(float), "instances are read as two vec4s");

QuadInstanceBuffer::QuadInstanceBuffer()
    : vertexArray_(VertexArrayObject::Create()),
      corners_(BufferObject::Create()),
      instanceBuffer_(BufferObject::Create()) {
  // A triangle strip: bottom-left, bottom-right, top-left, top-right.
  constexpr float kCorners[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
  glBindVertexArray(vertexArray_.Id());
  glBindBuffer(GL_ARRAY_BUFFER, corners_.Id());
  glBufferData(GL_ARRAY_BUFFER, sizeof kCorners, kCorners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(kQuadCornerLocation);
  glVertexAttribPointer(kQuadCornerLocation, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.Id());
  constexpr GLsizei kStride = sizeof(QuadInstance);
  glEnableVertexAttribArray(kQuadPlacementLocation);
  glVertexAttribPointer(kQuadPlacementLocation, 4, GL_FLOAT, GL_FALSE, kStride,
                        reinterpret_cast<const void*>(offsetof(QuadInstance, placement)));
  glVertexAttribDivisor(kQuadPlacementLocation, 1);
  glEnableVertexAttribArray(kQuadColorLocation);
  glVertexAttribPointer(kQuadColorLocation, 4, GL_FLOAT, GL_FALSE, kStride,
                        reinterpret_cast<const void*>(offsetof(QuadInstance, color)));
  glVertexAttribDivisor(kQuadColorLocation, 1);
  glBindVertexArray(0);
}

void QuadInstanceBuffer::Draw(DrawStats& stats) {
  if (instances_.empty()) return;
  glBindVertexArray(vertexArray_.Id());
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.Id());
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(QuadInstance)),
               instances_.data(), GL_STREAM_DRAW);
  const auto count = static_cast<GLsizei>(instances_.size());
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, count);
  stats.Count(count);
}

}  // namespace eng::gl
