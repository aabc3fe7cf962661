#pragma once

#include <cstddef>
#include <deque>
#include <string>

namespace eng {

// The lines an analytics client has formatted: those waiting to be sent, and the most recent
// ones, sent or not, kept in memory for the headless digest and for tests.
class AnalyticsLineBuffer {
 public:
  // A long headless run reports a few events per match; this keeps memory flat in any case.
  static constexpr std::size_t kMaxRecentLines = 256;

  void Add(std::string line);
  // The pending lines, each ending in '\n', and none pending afterwards.
  std::string TakePending();

  std::size_t PendingCount() const { return pendingCount_; }
  const std::deque<std::string>& RecentLines() const { return recent_; }

 private:
  std::string pending_;
  std::size_t pendingCount_ = 0;
  std::deque<std::string> recent_;
};

}  // namespace eng
