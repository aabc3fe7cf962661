/*
 * Holds a queue of lines that loses its oldest entries once it exceeds the capacity. Text and Load
 * mirror each other, except that empty lines do not survive the trip.
 */
#include "engine/platform/bounded_line_log.h"

#include <algorithm>
#include <utility>

namespace eng {

void BoundedLineLog::Load(std::string_view text) {
  lines_.clear();
  while (!text.empty()) {
    // Without a '\n' find gives npos, and the minimum turns that into the rest of the text.
    const std::size_t end = std::min(text.find('\n'), text.size());
    if (end > 0) lines_.emplace_back(text.substr(0, end));
    // Removing more than the view holds is undefined, hence the cap for an unterminated last line.
    text.remove_prefix(std::min(end + 1, text.size()));
    // Dropping as we go keeps memory flat whatever an old entry holds.
    Trim();
  }
}

void BoundedLineLog::Add(std::string line) {
  std::replace_if(
      line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  lines_.push_back(std::move(line));
  Trim();
}

std::string BoundedLineLog::Text() const {
  std::size_t size = 0;
  for (const std::string& line : lines_) size += line.size() + 1;
  std::string text;
  text.reserve(size);
  for (const std::string& line : lines_) {
    text += line;
    text += '\n';
  }
  return text;
}

void BoundedLineLog::Trim() {
  while (lines_.size() > capacity_) lines_.pop_front();
}

}  // namespace eng
