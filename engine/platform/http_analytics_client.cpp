/*
 * Gathers formatted event lines in memory and hands them to the transport as one body in
 * SendBufferedEvents, which the destructor also runs, so the log must outlive the client.
 */
#include "engine/platform/http_analytics_client.h"

#include <utility>

#include "engine/core/log.h"

namespace eng {

HttpAnalyticsClient::HttpAnalyticsClient(std::string url, AnalyticsTransport transport, Log& log,
                                         AnalyticsClock clock)
    : url_(std::move(url)), transport_(std::move(transport)), log_(log), clock_(std::move(clock)) {}

HttpAnalyticsClient::~HttpAnalyticsClient() { SendBufferedEvents(); }

void HttpAnalyticsClient::ReportEvent(std::string_view name, const AnalyticsParameters& params) {
  lines_.Add(FormatAnalyticsLine(name, params, clock_()));
}

void HttpAnalyticsClient::SendBufferedEvents() {
  if (lines_.PendingCount() == 0) return;
  // Counted before the batch is taken, for the warning below.
  const std::size_t count = lines_.PendingCount();
  const std::string body = lines_.TakePending();
  // An empty transport counts as a refusal, so the batch already taken ends in the warning.
  if (transport_ && transport_(url_, body)) return;
  log_.WarningOnce("analytics collector " + url_,
                   "analytics collector " + url_ + " did not take " + std::to_string(count) +
                       " event(s); they are dropped and later failures are not reported");
}

}  // namespace eng
