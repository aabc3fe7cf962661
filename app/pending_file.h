#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace gunrush {

// A file that appears whole or not at all, for an output that is known only after a long run.
// The temporary file beside the target is created at once, so a path that cannot be written is
// found before the run rather than after it; Commit writes the bytes there and renames it into
// place. Whatever happens before a successful Commit (an error, an early return, an exception),
// the temporary file is removed and the target is left as it was.
class PendingFile {
 public:
  explicit PendingFile(std::filesystem::path target);
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // False when the target cannot be written; Error() then says why.
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Error() const { return error_; }

  // Writes `bytes` and moves them into place; false (with Error() set) when that fails. Once.
  bool Commit(std::string_view bytes);

 private:
  void Fail(std::string message);
  void Discard();

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  int fd_ = -1;
  std::string error_;
};

}  // namespace gunrush
