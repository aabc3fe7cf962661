#include "engine/platform/file_analytics_client.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "engine/core/log.h"

namespace eng {
namespace {

std::string ErrnoText() { return std::error_code(errno, std::generic_category()).message(); }

}  // namespace

FileAnalyticsClient::FileAnalyticsClient(std::filesystem::path file, Log& log, AnalyticsClock clock)
    : file_(std::move(file)), log_(log), clock_(std::move(clock)) {}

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
  const std::string failure = Append(lines_.TakePending());
  if (failure.empty()) return;
  log_.WarningOnce("analytics file " + file_.string(),
                   "cannot write analytics to " + file_.string() + " (" + failure + "); " +
                       std::to_string(count) +
                       " event(s) dropped; later failures are not reported");
}

std::string FileAnalyticsClient::Append(std::string_view bytes) const {
  std::error_code error;
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), error);
  if (error) return error.message();
  // O_APPEND puts each write at the current end, so lines of two runs never interleave mid-line.
  const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return ErrnoText();
  std::string failure;
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      failure = written < 0 ? ErrnoText() : "nothing written";
      break;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  if (::close(fd) != 0 && failure.empty()) failure = ErrnoText();
  return failure;
}

}  // namespace eng
