/*
 * Wraps POSIX write and repeats it until a whole buffer has been written or an error stops it.
 */
#include "engine/platform/write_call.h"

#include <unistd.h>

#include <cerrno>

namespace eng {

WriteCall SystemWriteCall() {
  return [](int fd, const void* data, std::size_t size) { return ::write(fd, data, size); };
}

std::size_t WriteFully(int fd, std::string_view bytes, const WriteCall& write,
                       std::error_code& error) {
  error.clear();
  std::size_t landed = 0;
  while (landed < bytes.size()) {
    // After 3 of 10 bytes have landed, the next call starts at offset 3 and asks for 7.
    const ssize_t count = write(fd, bytes.data() + landed, bytes.size() - landed);
    // A signal interrupted the call before it wrote anything, so the same range is tried again.
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      error = std::error_code(errno, std::generic_category());
      break;
    }
    // A write that takes nothing for a non-empty buffer would spin forever.
    if (count == 0) {
      error = std::make_error_code(std::errc::io_error);
      break;
    }
    landed += static_cast<std::size_t>(count);
  }
  return landed;
}

}  // namespace eng
