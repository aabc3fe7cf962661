#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "engine/platform/analytics_client.h"
#include "engine/platform/analytics_line.h"
#include "engine/platform/analytics_line_buffer.h"

namespace eng {

class Log;

// Posts a batch of report lines to `url` with the body given; true when the collector took it.
// The engine carries no HTTP library: the web build supplies one over the browser's fetch, and
// a desktop build has none (MakeAnalyticsClient then falls back to the file).
using AnalyticsTransport = std::function<bool(std::string_view url, std::string_view body)>;

// Sends reports to a collector: the same JSON lines as the file client, one batch per send, as
// newline-separated JSON. A batch the transport refuses is dropped (it stays in RecentLines)
// with one warning for this collector however often it fails; nothing is retried.
class HttpAnalyticsClient final : public AnalyticsClient {
 public:
  HttpAnalyticsClient(std::string url, AnalyticsTransport transport, Log& log,
                      AnalyticsClock clock = SystemAnalyticsClock());
  ~HttpAnalyticsClient() override;
  HttpAnalyticsClient(const HttpAnalyticsClient&) = delete;
  HttpAnalyticsClient& operator=(const HttpAnalyticsClient&) = delete;

  void ReportEvent(std::string_view name, const AnalyticsParameters& params) override;
  void SendBufferedEvents() override;

  const std::deque<std::string>& RecentLines() const { return lines_.RecentLines(); }
  const std::string& Url() const { return url_; }

 private:
  std::string url_;
  AnalyticsTransport transport_;
  Log& log_;
  AnalyticsClock clock_;
  AnalyticsLineBuffer lines_;
};

}  // namespace eng
