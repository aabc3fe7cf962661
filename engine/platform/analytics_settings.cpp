/*
 * Reads the analytics settings into a plain struct and picks a client from it. A URL of the wrong
 * type and a URL without a transport both end at the file client instead of an error.
 */
#include "engine/platform/analytics_settings.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/platform/file_analytics_client.h"

namespace eng {

AnalyticsSettings ReadAnalyticsSettings(const nlohmann::json& section, Log& log) {
  AnalyticsSettings settings;
  // An absent section passed as JSON null stops here without a warning.
  if (!section.is_object()) return settings;
  const auto url = section.find("collectorUrl");
  if (url == section.end()) return settings;
  if (url->is_string()) {
    settings.collectorUrl = url->get<std::string>();
  } else {
    log.Warning("settings: analytics.collectorUrl must be a string; reports go to the file");
  }
  return settings;
}

std::unique_ptr<AnalyticsClient> MakeAnalyticsClient(const AnalyticsSettings& settings, Log& log,
                                                     AnalyticsTransport transport) {
  if (!settings.collectorUrl.empty()) {
    // The default argument is an empty transport, which tests false and leads on to the file.
    if (transport) {
      return std::make_unique<HttpAnalyticsClient>(settings.collectorUrl, std::move(transport),
                                                   log);
    }
    log.Info("analytics collector " + settings.collectorUrl +
             " needs the web build; reports go to the file");
  }
  // ReadAnalyticsSettings does not fill `file`, so the default path applies unless the caller sets
  // one.
  const std::filesystem::path file =
      settings.file.empty() ? FileAnalyticsClient::DefaultFile() : settings.file;
  return std::make_unique<FileAnalyticsClient>(file, log);
}

}  // namespace eng
