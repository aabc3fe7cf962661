/*
 * Advances the level counters: a win on level 3 asks for 4, which stores 0 and adds a loop.
 */
#include "game/match/level.h"

namespace gunrush {

void Level::SetLevelNumber(std::int32_t value) {
  ++levelCount;
  if (value > kHighestLevel) {
    levelNumber = 0;
    ++levelLoop;
  } else {
    levelNumber = value;
  }
}

void Level::Reset(std::int32_t number, std::int32_t count, std::int32_t loop) {
  levelNumber = number;
  levelCount = count;
  levelLoop = loop;
}

}  // namespace gunrush
