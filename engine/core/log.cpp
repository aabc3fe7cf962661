/*
 * Passes messages to Write, which prefixes and flushes each line; warnings and errors are counted
 * first.
 */
#include "engine/core/log.h"

#include <iostream>

namespace eng {

Log::Log() : out_(&std::cerr) {}
// Only the address is kept, so the stream must outlive the log.
Log::Log(std::ostream& out) : out_(&out) {}

void Log::Info(std::string_view message) { Write(Level::kInfo, message); }

void Log::Warning(std::string_view message) {
  ++warningCount_;
  Write(Level::kWarning, message);
}

void Log::Error(std::string_view message) {
  ++errorCount_;
  Write(Level::kError, message);
}

void Log::WarningOnce(std::string_view key, std::string_view message) {
  // A repeated key returns before Warning, so it is not counted either.
  if (onceKeys_.contains(key)) return;
  onceKeys_.emplace(key);
  Warning(message);
}

void Log::Write(Level level, std::string_view message) {
  if (quiet_ && level == Level::kInfo) return;
  // Indexed by Level, so the order must match the enum.
  static constexpr std::string_view kPrefixes[] = {
      "gunrush: ", "gunrush: warning: ", "gunrush: error: "};
  *out_ << kPrefixes[static_cast<int>(level)] << message << '\n';
  out_->flush();
}

}  // namespace eng
