#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace eng {

using AnalyticsValue = std::variant<std::int64_t, std::string>;

// An event's parameters: a map from keys to values that remembers the order in which keys were
// first put in, since the reports list them in that order. Setting a key that is already there
// replaces its value in place.
class AnalyticsParameters {
 public:
  using Entry = std::pair<std::string, AnalyticsValue>;

  AnalyticsParameters() = default;
  AnalyticsParameters(std::initializer_list<Entry> entries);

  void Set(std::string_view key, AnalyticsValue value);
  // Null when the key is missing.
  const AnalyticsValue* Find(std::string_view key) const;

  // Lower case, as range-for requires.
  std::vector<Entry>::const_iterator begin() const {  // NOLINT(readability-identifier-naming)
    return entries_.begin();
  }
  std::vector<Entry>::const_iterator end() const {  // NOLINT(readability-identifier-naming)
    return entries_.end();
  }
  std::size_t Size() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }

  bool operator==(const AnalyticsParameters&) const = default;

 private:
  std::vector<Entry> entries_;
};

// The app-analytics service as the game sees it. Reports are buffered; SendBufferedEvents hands
// them on now. Neither call fails in a way the caller must handle: a client that cannot deliver
// logs it and drops the events, and the game plays on.
class AnalyticsClient {
 public:
  virtual ~AnalyticsClient() = default;

  virtual void ReportEvent(std::string_view name, const AnalyticsParameters& params) = 0;
  virtual void SendBufferedEvents() = 0;
};

}  // namespace eng
