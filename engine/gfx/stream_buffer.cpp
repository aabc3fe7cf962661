#include "engine/gfx/stream_buffer.h"

#include <algorithm>
#include <cstring>

namespace eng::gl {
namespace {

// A new lane's room; a multiple of every attribute's size, as are all offsets from it.
constexpr std::size_t kFirstRoom = 4096;

}  // namespace

StreamBuffer::StreamBuffer() : buffer_(BufferObject::Create()) {}

StreamBuffer::Lane StreamBuffer::AddLane() {
  Room room;
  room.offset = bytes_.size();
  room.capacity = kFirstRoom;
  lanes_.push_back(room);
  bytes_.resize(bytes_.size() + kFirstRoom);
  return lanes_.size() - 1;
}

void StreamBuffer::Append(Lane lane, const void* bytes, std::size_t size) {
  if (lanes_[lane].size + size > lanes_[lane].capacity) Grow(lane, lanes_[lane].size + size);
  Room& room = lanes_[lane];
  std::memcpy(bytes_.data() + room.offset + room.size, bytes, size);
  room.size += size;
  isChanged_ = true;
}

void StreamBuffer::ClearLane(Lane lane) {
  if (lanes_[lane].size == 0) return;
  lanes_[lane].size = 0;
  isChanged_ = true;
}

void StreamBuffer::Grow(Lane lane, std::size_t needed) {
  std::size_t capacity = lanes_[lane].capacity;
  while (capacity < needed) capacity *= 2;
  lanes_[lane].capacity = capacity;
  // The lanes are laid out anew from the smallest room to the largest, so the largest lane's
  // spare room (up to half of it, and most of the buffer) lies past the end of what Upload sends.
  std::vector<Lane> order(lanes_.size());
  for (Lane each = 0; each < order.size(); ++each) order[each] = each;
  std::stable_sort(order.begin(), order.end(),
                   [this](Lane a, Lane b) { return lanes_[a].capacity < lanes_[b].capacity; });
  std::vector<std::uint8_t> moved;
  std::size_t offset = 0;
  for (const Room& room : lanes_) offset += room.capacity;
  moved.resize(offset);
  offset = 0;
  for (const Lane each : order) {
    Room& room = lanes_[each];
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(room.offset), room.size,
                moved.begin() + static_cast<std::ptrdiff_t>(offset));
    room.offset = offset;
    offset += room.capacity;
  }
  bytes_ = std::move(moved);
  ++layout_;
}

void StreamBuffer::Upload() {
  if (!isChanged_) return;
  isChanged_ = false;
  std::size_t end = 0;
  for (const Room& room : lanes_) {
    if (room.size > 0) end = std::max(end, room.offset + room.size);
  }
  glBindBuffer(GL_ARRAY_BUFFER, buffer_.Id());
  // A fresh store each frame: the driver need not wait for last frame's draws to finish reading.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(end), bytes_.data(), GL_STREAM_DRAW);
}

}  // namespace eng::gl
