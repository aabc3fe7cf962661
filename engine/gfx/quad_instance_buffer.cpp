/*
 * Draws a batch of items as one instanced triangle strip: fixed corners come from one buffer, a
 * record per item from a stream lane. The constructor records the attribute setup in the vertex
 * array. Draw then repeats only the instance pointers, when the stream's layout value has changed
 * since they were set.
 */
#include "engine/gfx/quad_instance_buffer.h"

#include <cstddef>

namespace eng::gl {

static_assert(sizeof(QuadInstance) == 8 * sizeof(float), "instances are read as two vec4s");

QuadInstanceBuffer::QuadInstanceBuffer(StreamBuffer* stream)
    : stream_(stream),
      lane_(stream_->AddLane()),
      vertexArray_(VertexArrayObject::Create()),
      corners_(BufferObject::Create()),
      pointedLayout_(stream_->Layout()) {
  // A triangle strip: bottom-left, bottom-right, top-left, top-right.
  constexpr float kCorners[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
  glBindVertexArray(vertexArray_.Id());
  glBindBuffer(GL_ARRAY_BUFFER, corners_.Id());
  glBufferData(GL_ARRAY_BUFFER, sizeof kCorners, kCorners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(kQuadCornerLocation);
  glVertexAttribPointer(kQuadCornerLocation, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glEnableVertexAttribArray(kQuadPlacementLocation);
  // A divisor of 1 advances the attribute once per instance, so all four corners share one
  // placement and colour.
  glVertexAttribDivisor(kQuadPlacementLocation, 1);
  glEnableVertexAttribArray(kQuadColorLocation);
  glVertexAttribDivisor(kQuadColorLocation, 1);
  PointInstances();
  glBindVertexArray(0);
}

void QuadInstanceBuffer::PointInstances() {
  // Each pointer call captures the buffer bound at that moment, so the stream must be bound first;
  // the corner attribute keeps its own buffer.
  glBindBuffer(GL_ARRAY_BUFFER, stream_->Id());
  constexpr GLsizei kStride = sizeof(QuadInstance);
  const std::size_t base = stream_->Offset(lane_);
  glVertexAttribPointer(kQuadPlacementLocation, 4, GL_FLOAT, GL_FALSE, kStride,
                        reinterpret_cast<const void*>(base + offsetof(QuadInstance, placement)));
  glVertexAttribPointer(kQuadColorLocation, 4, GL_FLOAT, GL_FALSE, kStride,
                        reinterpret_cast<const void*>(base + offsetof(QuadInstance, color)));
  pointedLayout_ = stream_->Layout();
}

void QuadInstanceBuffer::Draw(DrawStats& stats) {
  const std::size_t count = Size();
  if (count == 0) return;
  stream_->Upload();
  glBindVertexArray(vertexArray_.Id());
  // PointInstances writes into the bound vertex array, so this check follows the bind.
  if (pointedLayout_ != stream_->Layout()) PointInstances();
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(count));
  stats.Count(static_cast<int>(count));
}

}  // namespace eng::gl
