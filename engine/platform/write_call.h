#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string_view>
#include <system_error>

namespace eng {

// The system call that writes to an open file, as a value, with the contract of POSIX write():
// the files the program keeps take one, so a test can hand in a write that stops short or fails
// as a full disk would.
using WriteCall = std::function<ssize_t(int fd, const void* data, std::size_t size)>;

// POSIX write() itself.
WriteCall SystemWriteCall();

// Writes `bytes` through `write`, going on after partial writes and interruptions. Gives how many
// bytes landed: all of them, or fewer with the reason in `error` (cleared on success).
std::size_t WriteFully(int fd, std::string_view bytes, const WriteCall& write,
                       std::error_code& error);

}  // namespace eng
