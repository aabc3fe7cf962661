#pragma once

#include <deque>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/platform/analytics_client.h"
#include "engine/platform/analytics_line.h"
#include "engine/platform/analytics_line_buffer.h"
#include "engine/platform/write_call.h"

namespace eng {

class Log;

// The built-in analytics client: each report becomes one JSON line (see FormatAnalyticsLine)
// appended to a local file, one file for every run of the program.
//
// Reports wait in memory until SendBufferedEvents or destruction, which append them in one
// write, creating the folder if needed. When the file cannot be written the waiting lines are
// dropped (they stay in RecentLines) and the log gets one warning for this file however often it
// fails; each later send tries again.
//
// Every line lands whole or not at all, so the file stays valid JSON Lines: a write cut short (a
// full disk) is cut back to the end of the last whole line, and a file found ending without its
// line break (an earlier run stopped mid-line) loses that torn tail, with one warning.
class FileAnalyticsClient final : public AnalyticsClient {
 public:
  static constexpr std::string_view kFileName = "analytics.jsonl";

  FileAnalyticsClient(std::filesystem::path file, Log& log,
                      AnalyticsClock clock = SystemAnalyticsClock(),
                      WriteCall write = SystemWriteCall());
  ~FileAnalyticsClient() override;
  FileAnalyticsClient(const FileAnalyticsClient&) = delete;
  FileAnalyticsClient& operator=(const FileAnalyticsClient&) = delete;

  // $XDG_STATE_HOME/gunrush/analytics.jsonl when that variable holds an absolute path, else
  // $HOME/.local/state/gunrush/analytics.jsonl; ./analytics.jsonl when neither is usable.
  static std::filesystem::path DefaultFile();
  // The same rule with the environment passed in; null means unset.
  static std::filesystem::path DefaultFile(const char* xdgStateHome, const char* home);

  void ReportEvent(std::string_view name, const AnalyticsParameters& params) override;
  void SendBufferedEvents() override;

  const std::deque<std::string>& RecentLines() const { return lines_.RecentLines(); }
  std::size_t PendingCount() const { return lines_.PendingCount(); }
  const std::filesystem::path& File() const { return file_; }

 private:
  // Empty on success, else the reason; `linesLanded` counts the whole lines kept either way.
  std::string Append(std::string_view bytes, std::size_t& linesLanded) const;
  // Cuts a last line that has no line break off the open file; empty on success, else the reason.
  std::string CutTornTail(int fd) const;

  std::filesystem::path file_;
  Log& log_;
  AnalyticsClock clock_;
  WriteCall write_;
  AnalyticsLineBuffer lines_;
};

}  // namespace eng
