#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/analytics_client.h"

namespace eng {

// Keeps every report as it was given and sends nowhere: the default until the app installs a
// real client, and the client game tests read back.
class MemoryAnalyticsClient final : public AnalyticsClient {
 public:
  struct Event {
    std::string name;
    AnalyticsParameters params;
    bool operator==(const Event&) const = default;
  };

  void ReportEvent(std::string_view name, const AnalyticsParameters& params) override {
    events_.push_back({std::string(name), params});
    ++pendingCount_;
  }
  void SendBufferedEvents() override {
    pendingCount_ = 0;
    ++sendCount_;
  }

  const std::vector<Event>& Events() const { return events_; }
  // Reports since the last send.
  std::size_t PendingCount() const { return pendingCount_; }
  int SendCount() const { return sendCount_; }

 private:
  std::vector<Event> events_;
  std::size_t pendingCount_ = 0;
  int sendCount_ = 0;
};

}  // namespace eng
