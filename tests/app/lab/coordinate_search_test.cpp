/*
 * Runs the coordinate search against a made-up game with a known best setting, so that results can
 * be checked without playing matches. The search asks the evaluator for win counts per level,
 * scores them against the target and reports each judged candidate to a callback, which the tests
 * use to record its path. The tests cover where it ends, which values it tries and the three ways
 * a run finishes: converged, out of budget, or stopped by the evaluator.
 */
#include "app/lab/coordinate_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace gunrush::lab {
namespace {

constexpr TuneTarget kTarget = {0.8, 0.65, 0.5, 0.4};

// A made-up game whose win rate on each level is the target's plus a straight line in each
// number, so the target is met exactly at `optimum`. Each level plays `matches` matches whose
// outcomes come from uniform draws fixed once, the same for every candidate (common seeds), so
// the counts are noisy but a candidate always gets the same ones.
struct LinearGame {
  std::vector<double> optimum;
  std::vector<std::array<double, kTuneLevels>> slopes;  // per parameter, per level
  int matches = 1000;
  bool noisy = false;

  // The draws are made once here and the lambda holds its own copies of them and of the game, so
  // the evaluator may outlive the LinearGame, as it does when called on a temporary further down.
  TuneEvaluator Evaluator() const {
    std::mt19937_64 random(12345);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::vector<double> draws(static_cast<std::size_t>(kTuneLevels * matches));
    for (double& draw : draws) draw = uniform(random);
    return [game = *this, draws](const TuneSetting& setting) -> std::optional<LevelCounts> {
      LevelCounts counts;
      for (std::size_t level = 0; level < kTuneLevels; ++level) {
        double rate = kTarget[level];
        for (std::size_t i = 0; i < setting.size(); ++i) {
          // With slope -0.004 and optimum 37, a setting of 50 moves level 1 from 0.8 to 0.8 -
          // 0.004 * 13 = 0.748.
          rate += game.slopes[i][level] * (setting[i] - game.optimum[i]);
        }
        // The line can leave 0..1: the pistol case at damage 0 gives 0.8 + 0.03 * 7 = 1.01, which
        // would mean more wins than matches.
        rate = std::clamp(rate, 0.0, 1.0);
        counts[level].matches = game.matches;
        if (!game.noisy) {
          // Rounding to whole wins hides small moves: at 1000 matches a slope of 0.004 needs a
          // change of 0.25 to shift the count by one.
          counts[level].wins = static_cast<int>(std::lround(rate * game.matches));
          continue;
        }
        for (int m = 0; m < game.matches; ++m) {
          // Each level reads its own stretch of the draws. A higher rate keeps the matches already
          // won and can only add more, so the noise never turns a better rate into fewer wins.
          counts[level].wins += draws[level * game.matches + m] < rate ? 1 : 0;
        }
      }
      return counts;
    };
  }
};

struct FindCase {
  const char* name;
  std::vector<TuneParameter> parameters;
  LinearGame game;
  std::vector<double> tolerance;
};

TEST(CoordinateSearch, FindsAKnownOptimumOnASmallRange) {
  // All four levels fall together here, whereas the mixed slopes disagree in sign, so a wrong
  // value of one number cannot be made up on all levels by the other.
  const std::array<double, kTuneLevels> falling = {-0.004, -0.005, -0.006, -0.004};
  const std::array<double, kTuneLevels> mixed = {0.002, -0.004, 0.006, 0.003};
  const std::vector<FindCase> cases = {
      {"one real number", {{"bot.scanRange", 0, 100}}, {{37.0}, {falling}}, {1.6}},
      {"one whole number, exactly",
       {{"gun.Pistol.damage", 0, 20, true}},
       {{7.0}, {{{-0.03, -0.03, -0.03, -0.03}}}},
       {0.0}},
      {"two numbers pulling levels apart",
       {{"bot.scanRange", 0, 100}, {"bot.chargeTime", 0, 50}},
       {{37.0, 12.0}, {falling, mixed}},
       {2.0, 2.0}},
      {"noisy matches on common seeds",
       {{"bot.scanRange", 0, 100}},
       {{37.0}, {falling}, 200, true},
       {5.0}},
      {"a start given beside the optimum",
       {{"bot.scanRange", 0, 100, false, 90.0}},
       {{81.0}, {falling}},
       {1.6}},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(c.name);
    CoordinateSearch search(c.parameters, kTarget, {.candidates = 80});
    std::vector<TuneSetting> seen;
    const TuneResult result =
        search.Run(c.game.Evaluator(), [&](const TuneCandidate& candidate, bool) {
          seen.push_back(candidate.setting);
          // Candidates are numbered from 1 without gaps, in the order the callback sees them.
          EXPECT_EQ(candidate.number, static_cast<int>(seen.size()));
        });
    ASSERT_TRUE(result.best);
    EXPECT_TRUE(result.converged);
    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(result.judged, static_cast<int>(seen.size()));
    for (std::size_t i = 0; i < c.parameters.size(); ++i) {
      EXPECT_NEAR(result.best->setting[i], c.game.optimum[i], c.tolerance[i]) << "parameter " << i;
      // The range and whole-number rules hold for each candidate tried, not just for the winner,
      // since each one is handed to the evaluator.
      for (const TuneSetting& setting : seen) {
        EXPECT_GE(setting[i], c.parameters[i].low);
        EXPECT_LE(setting[i], c.parameters[i].high);
        if (c.parameters[i].whole) {
          EXPECT_EQ(setting[i], std::round(setting[i]));
        }
      }
    }
    // Sorting puts equal settings side by side, where adjacent_find can see them.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end())
        << "a candidate was played twice";
  }
}

TEST(CoordinateSearch, ItsValuesReadAsTheDecimalsTheStepsMake) {
  // From 1.2 the first steps are 0.35: 1.2 + 0.35 in doubles is 1.5499999999999998, which an
  // override file would carry as that.
  const LinearGame game{{1.9}, {{{-0.1, -0.1, -0.1, -0.1}}}};
  std::vector<double> values;
  CoordinateSearch search({{"bot.chargeRate", 0.6, 2.0, false, 1.2}}, kTarget, {.candidates = 4});
  search.Run(game.Evaluator(),
             [&](const TuneCandidate& c, bool) { values.push_back(c.setting[0]); });
  // Compared exactly, without a tolerance, because the digits are the point. A further 0.35 from
  // 1.9 would be 2.25, past the range, and the expected value is its end, 2.0.
  EXPECT_EQ(values, (std::vector<double>{1.2, 1.55, 1.9, 2.0}));
}

TEST(CoordinateSearch, TakesTheSamePathEveryTimeAndStopsAtItsBudget) {
  const LinearGame game{{37.0}, {{{-0.004, -0.005, -0.006, -0.004}}}, 200, true};
  const auto path = [&](int budget) {
    std::vector<TuneSetting> settings;
    CoordinateSearch search({{"bot.scanRange", 0, 100}}, kTarget, {.candidates = budget});
    const TuneResult result = search.Run(
        game.Evaluator(), [&](const TuneCandidate& c, bool) { settings.push_back(c.setting); });
    EXPECT_EQ(result.judged, static_cast<int>(settings.size()));
    return std::make_pair(settings, result);
  };
  const auto [full, fullResult] = path(80);
  EXPECT_EQ(path(80).first, full);
  const auto [cut, cutResult] = path(3);
  ASSERT_EQ(cut.size(), 3U);
  // The budget may cut the path short but not bend it: the three candidates must be the first
  // three of the full run.
  EXPECT_TRUE(std::equal(cut.begin(), cut.end(), full.begin()));
  EXPECT_FALSE(cutResult.converged);
  // Running out of budget is neither convergence nor a stop; the latter is kept for an evaluator
  // that returns nothing.
  EXPECT_FALSE(cutResult.stopped);
  EXPECT_TRUE(cutResult.best);
}

TEST(CoordinateSearch, AnEvaluatorThatStopsKeepsTheBestSoFar) {
  const TuneEvaluator game = LinearGame{{37.0}, {{{-0.004, -0.005, -0.006, -0.004}}}}.Evaluator();
  int calls = 0;
  const TuneEvaluator stopsAtFourth = [&](const TuneSetting& setting) {
    return ++calls == 4 ? std::nullopt : game(setting);
  };
  std::optional<TuneCandidate> bestSeen;
  CoordinateSearch search({{"bot.scanRange", 0, 100}}, kTarget, {});
  const TuneResult result = search.Run(stopsAtFourth, [&](const TuneCandidate& c, bool best) {
    // The flag marks a new best, so the last flagged candidate must be the one the result returns.
    if (best) bestSeen = c;
  });
  EXPECT_TRUE(result.stopped);
  EXPECT_FALSE(result.converged);
  // The fourth candidate got no counts, so it is not among the judged.
  EXPECT_EQ(result.judged, 3);
  ASSERT_TRUE(result.best && bestSeen);
  EXPECT_EQ(result.best->setting, bestSeen->setting);
  EXPECT_EQ(result.best->objective, bestSeen->objective);

  // Makes the next call the fourth, so the evaluator gives up on the very first candidate.
  calls = 3;
  CoordinateSearch never({{"bot.scanRange", 0, 100}}, kTarget, {});
  EXPECT_FALSE(never.Run(stopsAtFourth, {}).best) << "the start itself could not be judged";
}

TEST(CoordinateSearch, TheObjectiveLeavesOutLevelsWithoutMatches) {
  LevelCounts counts{{{8, 10}, {0, 0}, {5, 10}, {0, 10}}};
  // Each pair is wins, then matches. Levels 1 and 3 meet their targets and level 4 misses by 0.4;
  // reading the empty level as a rate of 0 would add 0.65^2 = 0.4225.
  EXPECT_NEAR(TuneObjective(counts, kTarget), 0.0 + 0.0 + 0.4 * 0.4, 1e-12);
}

}  // namespace
}  // namespace gunrush::lab
