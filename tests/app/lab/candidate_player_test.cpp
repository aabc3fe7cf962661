/*
 * Plays small batches of real matches through a CandidatePlayer, with the time limit as the tuned
 * number, and checks the win counts it hands back. One test compares one job, three jobs and a
 * repeated Play on the same object; the other drives the ways a Play returns nothing. Error() then
 * separates them: text for a failure, an empty string for a stop. The fixture resets Level after
 * each test, because matches leave static state behind.
 */
#include "app/lab/candidate_player.h"

#include <gtest/gtest.h>

#include <csignal>

#include "app/stop_signals.h"
#include "game/match/level.h"

namespace gunrush::lab {
namespace {

// A candidate's one number stands for the match's time limit: a number the runner already has,
// which changes the win rates as a content number would.
std::optional<std::string> TimeLimit(const TuneSetting& setting, RunnerOptions& options) {
  options.timeLimitSeconds = setting.at(0);
  // An empty optional accepts the setting; a string here would refuse it and become the player's
  // Error().
  return std::nullopt;
}

RunnerOptions PerLevel(int matches, int jobs) {
  RunnerOptions options;
  options.seed = 4;
  options.perLevel = matches;
  options.jobs = jobs;
  options.workerProgram = GUNRUSH_BINARY;
  options.progress = false;
  return options;
}

class CandidatePlayerTest : public ::testing::Test {
 protected:
  void TearDown() override { Level::Reset(); }
};

TEST_F(CandidatePlayerTest, PlaysEveryLevelOnTheSameSeedsWhateverTheJobs) {
  CandidatePlayer alone(PerLevel(2, 1), TimeLimit);
  const std::optional<LevelCounts> here = alone.Play({25.0});
  ASSERT_TRUE(here) << alone.Error();
  int wins = 0;
  for (const LevelCount& level : *here) {
    EXPECT_EQ(level.matches, 2);
    wins += level.wins;
  }
  EXPECT_GT(wins, 0) << "a 25 s match can be won, so the wins below show something";
  // Two matches on each of the four levels make 8 chains.
  EXPECT_EQ(alone.LastChains().size(), 8U);
  EXPECT_EQ(alone.LastOptions().timeLimitSeconds, 25.0);

  CandidatePlayer workers(PerLevel(2, 3), TimeLimit);
  const std::optional<LevelCounts> there = workers.Play({25.0});
  ASSERT_TRUE(there) << workers.Error();
  for (std::size_t level = 0; level < kTuneLevels; ++level) {
    EXPECT_EQ((*there)[level].wins, (*here)[level].wins) << "level " << level + 1;
  }
  // Playing again on the same object shows that the first Play leaves nothing behind that shifts
  // the seeds.
  const std::optional<LevelCounts> again = alone.Play({25.0});
  ASSERT_TRUE(again);
  for (std::size_t level = 0; level < kTuneLevels; ++level) {
    EXPECT_EQ((*again)[level].wins, (*here)[level].wins) << "the same candidate, the same matches";
  }
  const std::optional<LevelCounts> instant = alone.Play({0.05});
  ASSERT_TRUE(instant);
  for (const LevelCount& level : *instant) EXPECT_EQ(level.wins, 0) << "no match ends in 0.05 s";
}

TEST_F(CandidatePlayerTest, TellsAFailedCandidateFromAStoppedOne) {
  CandidatePlayer refused(PerLevel(1, 1), [](const TuneSetting&, RunnerOptions&) {
    return std::optional<std::string>("bot.scanRange: no such key");
  });
  EXPECT_FALSE(refused.Play({1.0}));
  EXPECT_EQ(refused.Error(), "bot.scanRange: no such key");

  RunnerOptions missing = PerLevel(1, 1);
  missing.contentRoot = "/no/such/content";
  CandidatePlayer broken(missing, TimeLimit);
  EXPECT_FALSE(broken.Play({20.0}));
  EXPECT_NE(broken.Error().find("could not be started"), std::string::npos) << broken.Error();

  for (const int jobs : {1, 2}) {
    // The handler has to be in place before the raise, since the default action of SIGINT ends the
    // whole test process. Declared inside the loop, it is set up afresh for each job count.
    const StopSignals stopSignals;
    std::raise(SIGINT);
    CandidatePlayer stopped(PerLevel(1, jobs), TimeLimit);
    EXPECT_FALSE(stopped.Play({20.0})) << jobs << " jobs";
    EXPECT_EQ(stopped.Error(), "") << "a stop is no failure";
    EXPECT_TRUE(stopped.LastChains().empty());
  }
}

}  // namespace
}  // namespace gunrush::lab
