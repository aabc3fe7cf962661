#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace eng {

// The most recent lines of a log, at most `capacity` of them, kept as one text: each line
// followed by '\n'. The web build keeps its analytics reports in one local-storage entry this
// way, loading what an earlier visit left and writing the whole text back after each report.
class BoundedLineLog {
 public:
  explicit BoundedLineLog(std::size_t capacity) : capacity_(capacity) {}

  // Replaces the lines by those of a stored text. A last line without its '\n' (a text cut short)
  // still counts; empty lines are dropped. Only the last `capacity` are kept.
  void Load(std::string_view text);
  // Appends a line, dropping the oldest beyond the capacity. Line breaks inside it become
  // spaces: one entry must stay one line.
  void Add(std::string line);

  std::string Text() const;
  const std::deque<std::string>& Lines() const { return lines_; }
  std::size_t Capacity() const { return capacity_; }

 private:
  void Trim();

  std::size_t capacity_;
  std::deque<std::string> lines_;
};

}  // namespace eng
