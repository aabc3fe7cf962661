#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "engine/platform/write_call.h"

// Two ways to run out of disk in a test: a write call with a byte budget, and a real file system
// of a few pages.
namespace eng::test {

// A disk with room for `*room` more bytes: the write that reaches the end stops short there and
// later ones fail with ENOSPC. The room is shared, so the test can make more of it.
inline WriteCall DiskWithRoom(std::shared_ptr<std::size_t> room) {
  return [room](int fd, const void* data, std::size_t size) -> ssize_t {
    if (*room == 0 && size > 0) {
      errno = ENOSPC;
      return -1;
    }
    const std::size_t count = std::min(size, *room);
    *room -= count;
    return ::write(fd, data, count);
  };
}

// A tmpfs of a few pages mounted on a fresh folder of its own, for what a full disk does to a
// file, unmounted and removed when it goes. Mounting needs root; where it is refused, Why() says
// so and the test skips.
class TinyFileSystem {
 public:
  explicit TinyFileSystem(std::size_t bytes) {
    std::string pattern = (std::filesystem::temp_directory_path() / "gunrush-tinyfs-XXXXXX");
    if (::mkdtemp(pattern.data()) == nullptr) {
      why_ = "no temporary folder: " + std::error_code(errno, std::generic_category()).message();
      return;
    }
    root_ = pattern;
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (::mount("gunrush-tinyfs", root_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC,
                options.c_str()) != 0) {
      why_ = "cannot mount a tmpfs here (" +
             std::error_code(errno, std::generic_category()).message() + ")";
      return;
    }
    isMounted_ = true;
  }
  ~TinyFileSystem() {
    if (isMounted_) ::umount2(root_.c_str(), MNT_DETACH);
    std::error_code ignored;
    if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
  }
  TinyFileSystem(const TinyFileSystem&) = delete;
  TinyFileSystem& operator=(const TinyFileSystem&) = delete;

  bool IsMounted() const { return isMounted_; }
  const std::string& Why() const { return why_; }
  const std::filesystem::path& Root() const { return root_; }

  // Takes every free page with a file of its own: the next write that needs a page fails.
  void Fill() const {
    const int fd = ::open(Filler().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const std::vector<char> page(4096, 'x');
    while (fd >= 0 && ::write(fd, page.data(), page.size()) > 0) {
    }
    if (fd >= 0) ::close(fd);
  }
  void MakeRoom() const { std::filesystem::remove(Filler()); }

 private:
  std::filesystem::path Filler() const { return root_ / "filler"; }

  std::filesystem::path root_;
  std::string why_;
  bool isMounted_ = false;
};

}  // namespace eng::test
