#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/gfx/gl_handle.h"

namespace eng::gl {

// One array buffer for the data several batches make afresh each frame, sent to GL in a single
// upload: in a browser each upload crosses into the page's script and costs far more than the
// bytes it carries. Each batch writes into a lane of its own, a stretch of the buffer at a fixed
// offset, so the vertex arrays that read it need no new pointers from frame to frame. A lane that
// outgrows its room doubles it, and the lanes are laid out again, the largest room last; Layout()
// changes then, telling their batches to point their vertex arrays anew.
class StreamBuffer {
 public:
  using Lane = std::size_t;

  StreamBuffer();

  Lane AddLane();
  void Append(Lane lane, const void* bytes, std::size_t size);
  void ClearLane(Lane lane);
  // The bytes written into the lane since it was last cleared, and where they sit in the buffer.
  std::size_t Size(Lane lane) const { return lanes_[lane].size; }
  std::size_t Offset(Lane lane) const { return lanes_[lane].offset; }
  unsigned Layout() const { return layout_; }
  GLuint Id() const { return buffer_.Id(); }

  // Sends every lane's bytes when anything was written since the last upload, leaving the buffer
  // bound as the array buffer; nothing otherwise. What is sent ends with the last lane's bytes,
  // not with its room.
  void Upload();

 private:
  struct Room {
    std::size_t offset = 0;
    std::size_t capacity = 0;
    std::size_t size = 0;
  };
  void Grow(Lane lane, std::size_t needed);

  BufferObject buffer_;
  std::vector<std::uint8_t> bytes_;
  std::vector<Room> lanes_;
  unsigned layout_ = 0;
  bool isChanged_ = false;
};

}  // namespace eng::gl
