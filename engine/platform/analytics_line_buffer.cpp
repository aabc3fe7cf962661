/*
 * Stores each line twice: joined into one text for sending, and in a short queue that TakePending
 * leaves untouched.
 */
#include "engine/platform/analytics_line_buffer.h"

#include <utility>

namespace eng {

void AnalyticsLineBuffer::Add(std::string line) {
  pending_ += line;
  pending_ += '\n';
  ++pendingCount_;
  if (recent_.size() == kMaxRecentLines) recent_.pop_front();
  recent_.push_back(std::move(line));
}

std::string AnalyticsLineBuffer::TakePending() {
  pendingCount_ = 0;
  return std::exchange(pending_, std::string());
}

}  // namespace eng
