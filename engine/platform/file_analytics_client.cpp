#include "engine/platform/file_analytics_client.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "engine/core/log.h"
#include "engine/platform/file_descriptor.h"

namespace eng {
namespace {

std::string ErrnoText() { return std::error_code(errno, std::generic_category()).message(); }

}  // namespace

FileAnalyticsClient::FileAnalyticsClient(std::filesystem::path file, Log& log, AnalyticsClock clock,
                                         WriteCall write)
    : file_(std::move(file)), log_(log), clock_(std::move(clock)), write_(std::move(write)) {}

FileAnalyticsClient::~FileAnalyticsClient() { SendBufferedEvents(); }

std::filesystem::path FileAnalyticsClient::DefaultFile() {
  return DefaultFile(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
}

std::filesystem::path FileAnalyticsClient::DefaultFile(const char* xdgStateHome, const char* home) {
  constexpr std::string_view kAppFolder = "gunrush";
  // A relative XDG_STATE_HOME is invalid by its own convention and is ignored.
  if (xdgStateHome != nullptr && std::filesystem::path(xdgStateHome).is_absolute()) {
    return std::filesystem::path(xdgStateHome) / kAppFolder / kFileName;
  }
  if (home != nullptr && *home != '\0') {
    return std::filesystem::path(home) / ".local" / "state" / kAppFolder / kFileName;
  }
  return std::filesystem::path(".") / kFileName;
}

void FileAnalyticsClient::ReportEvent(std::string_view name, const AnalyticsParameters& params) {
  lines_.Add(FormatAnalyticsLine(name, params, clock_()));
}

void FileAnalyticsClient::SendBufferedEvents() {
  if (lines_.PendingCount() == 0) return;
  const std::size_t count = lines_.PendingCount();
  std::size_t landed = 0;
  const std::string failure = Append(lines_.TakePending(), landed);
  if (failure.empty()) return;
  log_.WarningOnce("analytics file " + file_.string(),
                   "cannot write analytics to " + file_.string() + " (" + failure + "); " +
                       std::to_string(count - landed) +
                       " event(s) dropped; later failures are not reported");
}

std::string FileAnalyticsClient::Append(std::string_view bytes, std::size_t& linesLanded) const {
  linesLanded = 0;
  std::error_code error;
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), error);
  if (error) return error.message();
  // O_APPEND puts each write at the current end, so lines of two runs never interleave mid-line.
  // Read access is for the torn-tail check.
  FileDescriptor fd(::open(file_.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
  if (!fd.IsOpen()) return ErrnoText();
  // Runs sharing the file take turns, so one run's cut never takes another run's line. A file
  // system without locks still gets the lines.
  while (::flock(fd.Get(), LOCK_EX) != 0 && errno == EINTR) {
  }
  if (std::string failure = CutTornTail(fd.Get()); !failure.empty()) return failure;
  const off_t start = ::lseek(fd.Get(), 0, SEEK_END);
  if (start < 0) return ErrnoText();

  const std::size_t written = WriteFully(fd.Get(), bytes, write_, error);
  const std::string_view landed = bytes.substr(0, written);
  // The end of the last whole line that landed; npos + 1 is 0 when none did.
  const std::size_t kept = landed.rfind('\n') + 1;
  linesLanded = static_cast<std::size_t>(std::count(landed.begin(), landed.begin() + kept, '\n'));
  if (error) {
    std::string failure = error.message();
    if (kept < written && ::ftruncate(fd.Get(), start + static_cast<off_t>(kept)) != 0) {
      // The next opening cuts it instead.
      failure += "; the line cut short stays until the next write";
    }
    return failure;
  }
  if (!fd.Close()) return ErrnoText();
  return {};
}

std::string FileAnalyticsClient::CutTornTail(int fd) const {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return ErrnoText();
  const off_t end = status.st_size;
  if (end == 0) return {};
  char last = '\n';
  if (::pread(fd, &last, 1, end - 1) != 1) return ErrnoText();
  if (last == '\n') return {};

  // Back from the end, a chunk at a time, to the last line break: the whole lines before it stay.
  off_t keep = 0;
  char chunk[4096];
  for (off_t chunkEnd = end; chunkEnd > 0 && keep == 0;) {
    const off_t chunkStart = std::max<off_t>(0, chunkEnd - static_cast<off_t>(sizeof chunk));
    const ssize_t count =
        ::pread(fd, chunk, static_cast<std::size_t>(chunkEnd - chunkStart), chunkStart);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return ErrnoText();
    for (ssize_t i = count; i > 0 && keep == 0; --i) {
      if (chunk[i - 1] == '\n') keep = chunkStart + i;
    }
    chunkEnd = chunkStart;
  }
  if (::ftruncate(fd, keep) != 0) return ErrnoText();
  log_.WarningOnce("torn analytics line " + file_.string(),
                   "analytics file " + file_.string() + " ended in a line cut short; removed its " +
                       std::to_string(end - keep) + " byte(s)");
  return {};
}

}  // namespace eng
