/*
 * Follows a comparison from JSON to printed verdict: ReadRunDocument turns a summary into a
 * LabRun, CompareRuns sets two of them side by side level by level, and RunCompare wraps both for
 * the command line. Most inputs are made-up documents with chosen win counts, so the expected
 * intervals are known beforehand. The last test instead has RunCompare play the two variants
 * itself.
 */
#include "app/lab/run_comparison.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/lab/compare_command.h"
#include "game/match/level.h"
#include "tests/scoped_temp_dir.h"

namespace gunrush::lab {
namespace {

struct LevelPlay {
  int level;  // as the document numbers it
  int wins;
  int losses;
  double seconds = 20.0;
};

// A run's --json summary: per level, won matches then lost ones, their times spread by 0-6 s.
nlohmann::json RunDocument(const std::vector<LevelPlay>& levels) {
  nlohmann::json matches = nlohmann::json::array();
  for (const auto& [level, wins, losses, seconds] : levels) {
    // Wins come first, so {0, 50, 50} makes matches 0 to 49 wins and 50 to 99 losses.
    for (int m = 0; m < wins + losses; ++m) {
      matches.push_back({{"level", level},
                         {"result", m < wins ? "win" : "loss"},
                         {"seconds", seconds + m % 7},
                         {"kills", m < wins ? 6 + m % 3 : 2},
                         {"gunLevel", m < wins ? 3 : 1},
                         {"digest", "0"}});
    }
  }
  return {{"seed", 7}, {"matches", matches}, {"digest", "abc"}};
}

nlohmann::json Matches(const nlohmann::json& match) {
  nlohmann::json document = nlohmann::json::object();
  // The array is asked for by name because nlohmann guesses the type of a bare brace list, and may
  // read pairs that start with a string as an object.
  document["matches"] = nlohmann::json::array({match});
  return document;
}

class CompareFiles : public ::testing::Test {
 protected:
  void TearDown() override { Level::Reset(); }

  std::string Write(const std::string& name, const std::string& text) const {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // path is returned.
    std::ofstream(folder_ / name) << text;
    return (folder_ / name).string();
  }

  int Compare(const std::vector<std::string>& arguments) {
    // Several tests call this in a loop or read the text afterwards, so each call starts with
    // empty streams and shows just its own output.
    out_.str("");
    err_.str("");
    return RunCompare(arguments, out_, err_);
  }

  ScopedTempDir folder_{"gunrush-compare"};
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST(LabRun, ReadsLevelsAsPlayersSeeThemWhicheverWayTheRunCountsThem) {
  std::string error;
  // Levels 0 and 3 must come out as 1 and 4, while the document below that already says 1 and 4
  // must stay as it is.
  const auto zeroBased = ReadRunDocument(RunDocument({{0, 1, 1}, {3, 1, 1}}), error);
  ASSERT_TRUE(zeroBased) << error;
  EXPECT_EQ(zeroBased->matches.front().level, 1);
  EXPECT_EQ(zeroBased->matches.back().level, 4);
  const auto oneBased = ReadRunDocument(RunDocument({{1, 1, 1}, {4, 1, 1}}), error);
  ASSERT_TRUE(oneBased) << error;
  EXPECT_EQ(oneBased->matches.front().level, 1);
  EXPECT_EQ(oneBased->matches.back().level, 4);
  EXPECT_EQ(TallyByLevel(*oneBased).at(4).wins, 1);

  // Each document is paired with a piece of the error it must cause. Level 5 beside level 0 fits
  // neither way of counting, and the bare win lacks fields such as its seconds.
  const std::vector<std::pair<nlohmann::json, std::string>> bad = {
      {nlohmann::json::array(), "matches"},
      {RunDocument({{0, 1, 0}, {5, 1, 0}}), "outside the four levels"},
      {Matches({{"level", 1}, {"result", "draw"}}), "unknown result"},
      {Matches({{"level", 1}, {"result", "win"}}), "missing"},
      {nlohmann::json{{"matches", nlohmann::json::array()}}, "no matches"}};
  for (const auto& [document, reason] : bad) {
    EXPECT_FALSE(ReadRunDocument(document, error)) << document.dump();
    EXPECT_NE(error.find(reason), std::string::npos) << error;
  }
}

TEST(RunComparison, FindsAClearDifferenceAndCallsAnUnclearOneSo) {
  std::string error;
  const LabRun a = *ReadRunDocument(RunDocument({{0, 50, 50}, {1, 50, 50}}), error);
  // Level 1 changes in both wins and time, while level 2 gains two wins in a hundred and keeps its
  // times, so one pair of runs shows both verdicts.
  const LabRun b = *ReadRunDocument(RunDocument({{0, 80, 20, 30.0}, {1, 52, 48}}), error);

  const std::vector<LevelComparison> levels = CompareRuns(a, b);
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(levels[0].level, 1);
  EXPECT_TRUE(levels[0].wins.significant);
  // Half against 80 of 100 has the low end 0.8 - 0.5 - 0.1309 = 0.1691.
  EXPECT_NEAR(levels[0].wins.interval.low, 0.1691, 5e-4);
  EXPECT_TRUE(levels[0].seconds.significant);
  // The 0-6 s spread averages nearly the same in both runs, so the base times of 20 and 30 s leave
  // a difference of about 10.
  EXPECT_NEAR(levels[0].seconds.value, 10.0, 0.5);
  EXPECT_FALSE(levels[1].wins.significant);
  EXPECT_FALSE(levels[1].seconds.significant);
}

TEST_F(CompareFiles, PrintsEveryLevelWithIntervalsAndVerdicts) {
  const std::string a = Write("a.json", RunDocument({{0, 50, 50}, {1, 50, 50}}).dump());
  const std::string b = Write("b.json", RunDocument({{0, 80, 20}, {1, 80, 20}}).dump());
  ASSERT_EQ(Compare({a, b, "--report", (folder_ / "c.html").string()}), 0) << err_.str();
  const std::string text = out_.str();
  // Rates print as percents and their differences as percentage points, so an interval of 0.1691
  // to 0.4170 reads +16.9 to +41.7.
  for (const char* expected :
       {"level 1", "level 2", "A 50.0% [40.4, 59.6] (50/100)", "B 80.0% [71.1, 86.7] (80/100)",
        "+30.0 points [+16.9, +41.7]", "significant", "match time", "kills per match"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
  }
  EXPECT_TRUE(std::filesystem::exists(folder_ / "c.html"));
}

TEST_F(CompareFiles, RefusesBadOrMissingFilesAndArgumentsClearly) {
  const std::string good = Write("good.json", RunDocument({{0, 3, 3}}).dump());
  const std::string broken = Write("broken.json", "{\"matches\": [");
  // Valid JSON but without matches, to set it apart from the cut-off text above, which does not
  // parse at all.
  const std::string other = Write("other.json", "{\"wins\": 3}");
  // The cases cover unreadable files, a wrong number of them, run options beside two files, and
  // bad options for variants that compare would play itself.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{good, (folder_ / "missing.json").string()}, "missing.json: cannot be opened"},
      {{good, broken}, "broken.json: not JSON"},
      {{other, good}, "other.json: not a run's --json summary"},
      {{good}, "compare needs two run files"},
      {{}, "compare needs two run files"},
      {{good, good, "--matches", "3"}, "take no run options"},
      {{"--skill-b", "genius"}, "--skill-b needs one of"},
      {{"--skill-b", "novice", "--replay", "x"}, "cannot --replay"},
      {{"--skill-b", "novice", "--matches", "0"}, "--matches"}};
  for (const auto& [arguments, message] : cases) {
    // The exit code is 2 for each refusal, so the message alone tells them apart.
    EXPECT_EQ(Compare(arguments), 2) << message;
    EXPECT_NE(err_.str().find(message), std::string::npos) << err_.str();
  }
}

TEST_F(CompareFiles, PlaysBothVariantsOnTheSameSeeds) {
  // No run files are given: the options for variant B make compare play both sides, two matches
  // each.
  ASSERT_EQ(Compare({"--matches", "2", "--seed", "5", "--time-limit", "20", "--no-progress",
                     "--skill-b", "novice", "--content-b", GUNRUSH_CONTENT_DIR}),
            0)
      << err_.str();
  const std::string text = out_.str();
  // Both titles must name seed 5. On different seeds a gap between A and B could come from the
  // matches drawn instead of the skill.
  EXPECT_NE(text.find("A: 2 matches, seed 5, skill average"), std::string::npos) << text;
  EXPECT_NE(text.find("B: 2 matches, seed 5, skill novice, content"), std::string::npos) << text;
  EXPECT_NE(text.find("level 1"), std::string::npos) << text;
}

}  // namespace
}  // namespace gunrush::lab
