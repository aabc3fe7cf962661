#pragma once

#include "engine/core/color.h"
#include "engine/gfx/draw_stats.h"
#include "engine/gfx/gl_handle.h"
#include "engine/gfx/shared_or_own.h"
#include "engine/gfx/stream_buffer.h"

namespace eng::gl {

// Where quad shaders read their attributes: the corner of a unit quad (-1..1 on each axis), then
// per instance a placement (centre and size, as the shader reads them) and a colour.
inline constexpr GLuint kQuadCornerLocation = 0;
inline constexpr GLuint kQuadPlacementLocation = 1;
inline constexpr GLuint kQuadColorLocation = 2;

struct QuadInstance {
  float placement[4];
  Color color;
};

// The shared plumbing of the batches that draw one small quad per item (particles, blob
// shadows): a four-corner strip instanced once per item, all in one draw call. The items go into
// a lane of the stream given, which must outlive the buffer (or of one of its own).
class QuadInstanceBuffer {
 public:
  explicit QuadInstanceBuffer(StreamBuffer* stream = nullptr);

  void Clear() { stream_->ClearLane(lane_); }
  void Add(const QuadInstance& instance) { stream_->Append(lane_, &instance, sizeof instance); }
  std::size_t Size() const { return stream_->Size(lane_) / sizeof(QuadInstance); }

  // Draws the items as one instanced strip with the program in use, uploading the stream first
  // when anything was added to it; nothing when there are none.
  void Draw(DrawStats& stats);

 private:
  void PointInstances();

  SharedOrOwn<StreamBuffer> stream_;
  StreamBuffer::Lane lane_;
  VertexArrayObject vertexArray_;
  BufferObject corners_;
  unsigned pointedLayout_;
};

}  // namespace eng::gl
