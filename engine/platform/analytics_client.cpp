/*
 * Keeps parameters in a flat list that is searched from the front, so lookup and replacement cost
 * a scan over the keys.
 */
#include "engine/platform/analytics_client.h"

#include <algorithm>

namespace eng {

AnalyticsParameters::AnalyticsParameters(std::initializer_list<Entry> entries) {
  // Going through Set merges repeated keys: a=1, b=2, a=3 becomes a=3, b=2.
  for (const Entry& entry : entries) Set(entry.first, entry.second);
}

void AnalyticsParameters::Set(std::string_view key, AnalyticsValue value) {
  const auto found = std::find_if(entries_.begin(), entries_.end(),
                                  [key](const Entry& entry) { return entry.first == key; });
  if (found != entries_.end()) {
    found->second = std::move(value);
  } else {
    entries_.emplace_back(std::string(key), std::move(value));
  }
}

const AnalyticsValue* AnalyticsParameters::Find(std::string_view key) const {
  const auto found = std::find_if(entries_.begin(), entries_.end(),
                                  [key](const Entry& entry) { return entry.first == key; });
  // This points into the vector, so a later Set that adds a key can leave it dangling.
  return found != entries_.end() ? &found->second : nullptr;
}

}  // namespace eng
