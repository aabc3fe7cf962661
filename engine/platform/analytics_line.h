#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "engine/platform/analytics_client.h"

namespace eng {

// Where a report's timestamp comes from: the system clock in play, a fixed or world-driven
// clock in tests and headless runs, so their lines repeat exactly.
using AnalyticsClock = std::function<std::chrono::system_clock::time_point()>;
AnalyticsClock SystemAnalyticsClock();

// ISO-8601 in UTC with milliseconds, e.g. "2024-05-01T09:30:00.125Z".
std::string FormatUtcTimestamp(std::chrono::system_clock::time_point time);

// One report as one line of JSON, without the newline:
//   {"event":"level_start","params":{"level_number":1,"level_name":"Level_1"},"time":"..."}
// Parameters keep their order; integers are written as JSON numbers, strings as escaped
// strings (see AppendJsonString).
std::string FormatAnalyticsLine(std::string_view name, const AnalyticsParameters& params,
                                std::chrono::system_clock::time_point time);

}  // namespace eng
