#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "engine/gfx/web/local_storage.h"
#include "engine/platform/analytics_client.h"
#include "engine/platform/analytics_line.h"
#include "engine/platform/bounded_line_log.h"
#include "engine/platform/http_analytics_client.h"

namespace eng {
class Log;
}

namespace eng::web {

// Analytics in the browser: every report becomes one JSON line (FormatAnalyticsLine), written
// to the page's console at once and kept in local storage with the last kKeptLines before it
// (one entry, see BoundedLineLog), so a visit's reports can be read back on the device. With a
// collector URL the lines also go there with fetch, a batch per SendBufferedEvents, exactly as
// they were stored.
class WebAnalyticsClient final : public AnalyticsClient {
 public:
  static constexpr std::size_t kKeptLines = 1000;
  static constexpr std::string_view kStorageKey = "analytics";

  // An empty URL: no collector.
  WebAnalyticsClient(LocalStorage& storage, std::string collectorUrl, Log& log,
                     AnalyticsClock clock = SystemAnalyticsClock());
  ~WebAnalyticsClient() override;
  WebAnalyticsClient(const WebAnalyticsClient&) = delete;
  WebAnalyticsClient& operator=(const WebAnalyticsClient&) = delete;

  void ReportEvent(std::string_view name, const AnalyticsParameters& params) override;
  void SendBufferedEvents() override;

  const BoundedLineLog& KeptLines() const { return kept_; }

 private:
  LocalStorage* storage_;
  Log* log_;
  AnalyticsClock clock_;
  BoundedLineLog kept_;
  // The collector formats its own copy of each line; it reads the time of the report in hand,
  // so both copies carry the same stamp.
  std::chrono::system_clock::time_point reportTime_;
  std::unique_ptr<HttpAnalyticsClient> collector_;
};

}  // namespace eng::web
