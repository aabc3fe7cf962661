#pragma once

#include <vector>

#include "engine/core/color.h"
#include "engine/gfx/draw_stats.h"
#include "engine/gfx/gl_handle.h"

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
// shadows): a four-corner strip instanced once per item, all in one draw call.
class QuadInstanceBuffer {
 public:
  QuadInstanceBuffer();

  void Clear() { instances_.clear(); }
  void Add(const QuadInstance& instance) { instances_.push_back(instance); }
  std::size_t Size() const { return instances_.size(); }

  // Uploads the items and draws them as one instanced strip with the program in use; nothing
  // when there are none.
  void Draw(DrawStats& stats);

 private:
  VertexArrayObject vertexArray_;
  BufferObject corners_;
  BufferObject instanceBuffer_;
  std::vector<QuadInstance> instances_;
};

}  // namespace eng::gl
