/*
 * Checks the level number, which wraps, together with the counts of writes and of completed loops.
 */
#include "game/match/level.h"

#include <gtest/gtest.h>

namespace gunrush {
namespace {

// Level keeps static state that outlives a test, so it is reset on both sides.
class LevelTest : public ::testing::Test {
 protected:
  void SetUp() override { Level::Reset(); }
  void TearDown() override { Level::Reset(); }
};

TEST_F(LevelTest, WinsAdvanceAndWrapAfterTheLastLevel) {
  struct Row {
    int wins, number, count, loop;
  };
  // Levels run from 0 to 3: the fourth win writes 4, which reads back as 0 and makes the loop
  // count 1.
  const Row rows[] = {{0, 0, 0, 0}, {1, 1, 1, 0}, {2, 2, 2, 0}, {3, 3, 3, 0},
                      {4, 0, 4, 1}, {5, 1, 5, 1}, {8, 0, 8, 2}};
  // Carries over from row to row, so the rows must stay in rising order of wins.
  int wins = 0;
  for (const Row& row : rows) {
    while (wins < row.wins) {
      Level::SetLevelNumber(Level::LevelNumber() + 1);
      ++wins;
    }
    EXPECT_EQ(Level::LevelNumber(), row.number) << "after " << row.wins << " wins";
    EXPECT_EQ(Level::levelCount, row.count) << "after " << row.wins << " wins";
    EXPECT_EQ(Level::levelLoop, row.loop) << "after " << row.wins << " wins";
  }
}

TEST_F(LevelTest, EveryWriteCountsEvenTheSameValue) {
  Level::SetLevelNumber(3);
  EXPECT_EQ(Level::LevelNumber(), 3);
  Level::SetLevelNumber(3);
  EXPECT_EQ(Level::levelCount, 2);
  EXPECT_EQ(Level::levelLoop, 0);
}

}  // namespace
}  // namespace gunrush
