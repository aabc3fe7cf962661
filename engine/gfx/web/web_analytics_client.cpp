/*
 * Turns each event into a line for the console and for a kept list, whose whole text is written to
 * local storage at every report. The event itself also goes to a collector when a URL was given.
 * The constructor loads the stored list first, so new lines join those of earlier visits instead
 * of replacing them.
 */
#include "engine/gfx/web/web_analytics_client.h"

#include <emscripten.h>

#include <utility>

#include "engine/core/log.h"
#include "engine/gfx/web/fetch_transport.h"

namespace eng::web {
namespace {

// clang-format off
EM_JS(void, ConsoleLine, (const char* line), {
  console.log(UTF8ToString(line));
});
// clang-format on

}  // namespace

WebAnalyticsClient::WebAnalyticsClient(LocalStorage& storage, std::string collectorUrl, Log& log,
                                       AnalyticsClock clock)
    : storage_(&storage), log_(&log), clock_(std::move(clock)), kept_(kKeptLines) {
  if (const auto text = storage_->Get(kStorageKey)) kept_.Load(*text);
  if (!collectorUrl.empty()) {
    // The collector's clock returns reportTime_, which ReportEvent sets beforehand, so both
    // records of an event carry the same time.
    collector_ = std::make_unique<HttpAnalyticsClient>(std::move(collectorUrl), FetchTransport(),
                                                       log, [this] { return reportTime_; });
  }
}

WebAnalyticsClient::~WebAnalyticsClient() = default;

void WebAnalyticsClient::ReportEvent(std::string_view name, const AnalyticsParameters& params) {
  reportTime_ = clock_();
  std::string line = FormatAnalyticsLine(name, params, reportTime_);
  // Printed before the line is moved into the kept list.
  ConsoleLine(line.c_str());
  kept_.Add(std::move(line));
  if (!storage_->Set(kStorageKey, kept_.Text())) {
    log_->WarningOnce("local storage analytics",
                      "local storage: the browser refused to keep the analytics lines");
  }
  if (collector_) collector_->ReportEvent(name, params);
}

void WebAnalyticsClient::SendBufferedEvents() {
  if (collector_) collector_->SendBufferedEvents();
}

}  // namespace eng::web
