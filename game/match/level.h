#pragma once

#include <cstdint>

namespace gunrush {

// The player's progress through the four levels, kept in memory for one run of the program:
// every win moves on one level, and after the last the levels start again from the first.
// Static by design: the counters outlive every load of the match scene.
class Level {
 public:
  static constexpr std::int32_t kHighestLevel = 3;

  static std::int32_t LevelNumber() { return levelNumber; }
  // Counts the write, then stores the value, wrapping to 0 (and counting a loop) past the last.
  static void SetLevelNumber(std::int32_t value);
  // Back to a fresh run: for tests and for the headless runner's --level flag.
  static void Reset(std::int32_t number = 0, std::int32_t count = 0, std::int32_t loop = 0);

  static inline std::int32_t levelCount = 0;
  static inline std::int32_t levelLoop = 0;

 private:
  static inline std::int32_t levelNumber = 0;
};

}  // namespace gunrush
