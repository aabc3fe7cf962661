#pragma once

#include <iosfwd>
#include <set>
#include <string>
#include <string_view>

namespace eng {

// The engine's error log: one line per message on a stream (standard error by default).
// Each world owns one, so tests can read what a run reported.
class Log {
 public:
  enum class Level { kInfo, kWarning, kError };

  Log();
  explicit Log(std::ostream& out);

  void Info(std::string_view message);
  void Warning(std::string_view message);
  void Error(std::string_view message);
  // Writes the warning only the first time this key is seen, so per-frame faults do not flood.
  void WarningOnce(std::string_view key, std::string_view message);

  int ErrorCount() const { return errorCount_; }
  int WarningCount() const { return warningCount_; }
  void SetQuiet(bool quiet) { quiet_ = quiet; }

 private:
  void Write(Level level, std::string_view message);

  std::ostream* out_;
  std::set<std::string, std::less<>> onceKeys_;
  int errorCount_ = 0;
  int warningCount_ = 0;
  bool quiet_ = false;
};

}  // namespace eng
