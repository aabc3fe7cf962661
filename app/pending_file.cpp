/*
 * Writes an output by way of a temporary file beside the target: the constructor opens it, and
 * Commit fills it, flushes it to disk, closes it and renames it over the target. Failures and the
 * destructor both end in Discard, which tells from fd_ and temporary_ what is still to be undone.
 * So a step that gives up the descriptor or the file must also reset its member.
 */
#include "app/pending_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace gunrush {
namespace {

std::string ErrnoText() { return std::strerror(errno); }

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    // A signal came before any byte was written: the same bytes are tried again. A short write
    // goes round the loop with the rest.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

PendingFile::PendingFile(std::filesystem::path target) : target_(std::move(target)) {
  std::error_code statusError;
  // The rename at the end would fail onto a folder: say so now.
  if (std::filesystem::is_directory(target_, statusError)) {
    error_ = "cannot write " + target_.string() + ": it is a folder";
    return;
  }
  // Beside the target, so the rename stays within one file system and is atomic.
  temporary_ = target_;
  temporary_ += ".tmp";
  fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) error_ = "cannot write " + target_.string() + ": " + ErrnoText();
}

PendingFile::~PendingFile() { Discard(); }

bool PendingFile::Commit(std::string_view bytes) {
  if (!IsOpen()) return false;
  if (!WriteAll(fd_, bytes) || ::fsync(fd_) != 0) {
    Fail("cannot write " + temporary_.string() + ": " + ErrnoText());
    return false;
  }
  const int fd = fd_;
  // Forgotten before the close: if that fails, Discard must not close the same descriptor a second
  // time.
  fd_ = -1;
  if (::close(fd) != 0) {
    Fail("cannot write " + temporary_.string() + ": " + ErrnoText());
    return false;
  }
  std::error_code renameError;
  std::filesystem::rename(temporary_, target_, renameError);
  if (renameError) {
    Fail("cannot move the file into " + target_.string() + ": " + renameError.message());
    return false;
  }
  // The name now belongs to no file of ours; the empty path keeps Discard from removing anything.
  temporary_.clear();
  return true;
}

void PendingFile::Fail(std::string message) {
  error_ = std::move(message);
  Discard();
}

void PendingFile::Discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temporary_.empty()) {
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
    temporary_.clear();
  }
}

}  // namespace gunrush
