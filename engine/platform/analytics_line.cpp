/*
 * Writes one event as a single JSON object with its time last. The line is built by appending to
 * one string, which keeps the parameters in their stored order, and AppendJsonString does the
 * quoting. The time is passed in rather than read here, so equal input gives an equal line.
 */
#include "engine/platform/analytics_line.h"

#include <cstdio>

#include "engine/platform/json_text.h"

namespace eng {

AnalyticsClock SystemAnalyticsClock() {
  return [] { return std::chrono::system_clock::now(); };
}

std::string FormatUtcTimestamp(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  // Floor, not truncation, so times before 1970 still land on the right day and second.
  const auto millis = floor<milliseconds>(time);
  // For 1500 ms before 1970 the day is 1969-12-31 and the remainder is positive, giving
  // 23:59:58.500.
  const auto day = floor<days>(millis);
  const year_month_day date{day};
  const hh_mm_ss clock{millis - day};
  // A four-digit year needs 24 characters and the terminator; snprintf cuts off whatever would not
  // fit.
  char text[40];
  std::snprintf(
      text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
      static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
      static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
      static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
  return text;
}

std::string FormatAnalyticsLine(std::string_view name, const AnalyticsParameters& params,
                                std::chrono::system_clock::time_point time) {
  std::string line = "{\"event\":";
  AppendJsonString(line, name);
  line += ",\"params\":{";
  bool first = true;
  for (const auto& [key, value] : params) {
    if (!first) line += ',';
    first = false;
    AppendJsonString(line, key);
    line += ':';
    if (const auto* number = std::get_if<std::int64_t>(&value)) {
      line += std::to_string(*number);
    } else {
      // The variant has just two alternatives, so a value that is not an integer is read as a
      // string.
      AppendJsonString(line, std::get<std::string>(value));
    }
  }
  line += "},\"time\":";
  AppendJsonString(line, FormatUtcTimestamp(time));
  line += '}';
  return line;
}

}  // namespace eng
