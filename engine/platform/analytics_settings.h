#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/platform/analytics_client.h"
#include "engine/platform/http_analytics_client.h"

namespace eng {

class Log;

// Where reports go. The file is the default; a collector URL is honoured only where the platform
// supplies a transport, which today is the web build.
struct AnalyticsSettings {
  // Empty: no collector.
  std::string collectorUrl;
  // Empty: FileAnalyticsClient::DefaultFile().
  std::filesystem::path file;
};

// Reads the "analytics" section of the content settings: {"collectorUrl": "https://..."}.
// A missing section or key leaves the defaults; a value of the wrong type is ignored with one
// warning.
AnalyticsSettings ReadAnalyticsSettings(const nlohmann::json& section, Log& log);

// An HTTP client when a collector URL is set and a transport is given, else the file client (a
// collector without a transport is mentioned once in the log, so a desktop run is not silently
// writing somewhere unexpected).
std::unique_ptr<AnalyticsClient> MakeAnalyticsClient(const AnalyticsSettings& settings, Log& log,
                                                     AnalyticsTransport transport = {});

}  // namespace eng
