#include "app/headless_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/command_line.h"
#include "app/replay_file.h"
#include "game/match/level.h"

namespace gunrush {
namespace {

class HeadlessRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("gunrush-runner-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    std::filesystem::remove_all(folder_);
    Level::Reset();
  }

  // The run's JSON summary.
  nlohmann::json Run(RunnerOptions options) {
    options.json = true;
    options.progress = false;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunHeadless(options, out, err), 0) << err.str();
    return nlohmann::json::parse(out.str());
  }

  std::filesystem::path folder_;
};

TEST_F(HeadlessRunnerTest, SameSeedSameDigestAndARecordingReplaysToIt) {
  RunnerOptions options;
  options.seed = 42;
  options.matches = 3;
  options.timeLimitSeconds = 60;
  options.recordFile = folder_ / "run.replay";
  const nlohmann::json first = Run(options);
  options.recordFile.clear();
  const nlohmann::json second = Run(options);
  EXPECT_EQ(first["digest"], second["digest"]);
  ASSERT_EQ(first["matches"].size(), 3u);

  RunnerOptions replay;
  replay.input = RunnerOptions::Input::kReplay;
  replay.replayFile = folder_ / "run.replay";
  const nlohmann::json replayed = Run(replay);
  EXPECT_EQ(replayed["digest"], first["digest"]);
  for (std::size_t m = 0; m < 3; ++m) {
    EXPECT_EQ(replayed["matches"][m]["digest"], first["matches"][m]["digest"]) << "match " << m;
  }

  options.seed = 43;
  EXPECT_NE(Run(options)["digest"], first["digest"]) << "another seed plays another game";
}

TEST_F(HeadlessRunnerTest, ConsecutiveWinsAdvanceTheLevel) {
  RunnerOptions options;
  options.matches = 6;
  options.seed = 3;
  const nlohmann::json run = Run(options);
  int expected = 0;
  for (const auto& match : run["matches"]) {
    EXPECT_EQ(match["level"], expected);
    if (match["result"] == "win") expected = (expected + 1) % 4;
  }
}

TEST(ReplayFile, RoundTripsAndRefusesDamage) {
  Replay replay;
  replay.seed = 9;
  replay.levelNumber = 2;
  replay.levelCount = 6;
  replay.levelLoop = 1;
  replay.nickname = "Mr.Пер4ик";
  replay.matches = {{{1, 0}, {-1, 0.5f}}, {}};
  const std::string bytes = SerializeReplay(replay);
  std::string error;
  const auto parsed = ParseReplay(bytes, error);
  ASSERT_TRUE(parsed) << error;
  EXPECT_EQ(parsed->nickname, replay.nickname);
  EXPECT_EQ(parsed->levelCount, 6);
  ASSERT_EQ(parsed->matches.size(), 2u);
  EXPECT_NEAR(parsed->matches[0][1].y, 0.5f, 1.0f / 32767.0f) << "axes keep 16 bits";

  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    EXPECT_FALSE(ParseReplay(bytes.substr(0, cut), error)) << "cut at " << cut;
  }
  EXPECT_FALSE(ParseReplay(bytes + "x", error));
  std::string forged = bytes;
  forged[0] = 'X';
  EXPECT_FALSE(ParseReplay(forged, error));
  EXPECT_NE(error.find("magic"), std::string::npos);
}

TEST(CommandLine, ReadsFlagsAndRefusesBadOnes) {
  const CommandLine good =
      ParseCommandLine({"--headless", "--level", "2", "--seed", "7", "--matches", "5",
                        "--time-limit", "30", "--idle", "--record", "r.bin", "--json"});
  ASSERT_FALSE(good.error);
  EXPECT_EQ(good.mode, Mode::kHeadless);
  EXPECT_EQ(good.runner.level, 2);
  EXPECT_EQ(good.runner.seed, 7u);
  EXPECT_EQ(good.runner.matches, 5);
  EXPECT_EQ(good.runner.input, RunnerOptions::Input::kIdle);
  EXPECT_TRUE(good.runner.json);

  for (const std::vector<std::string>& bad :
       std::vector<std::vector<std::string>>{{"--level", "4"},
                                             {"--level"},
                                             {"--matches", "0"},
                                             {"--seed", "-1"},
                                             {"--time-limit", "nan"},
                                             {"--frobnicate"},
                                             {"--replay", "a", "--record", "a"},
                                             {"--window", "960"},
                                             {"--window", "960x"},
                                             {"--window", "10x10"},
                                             {"--window", "960x540x2"},
                                             {"--shot", "arena5"}}) {
    EXPECT_TRUE(ParseCommandLine(bad).error) << bad[0] << " " << (bad.size() > 1 ? bad[1] : "");
  }
}

TEST(CommandLine, ReadsTheWindowsSizeAndReadout) {
  const CommandLine line = ParseCommandLine({"--window", "960x540", "--show-fps"});
  ASSERT_FALSE(line.error);
  EXPECT_EQ(line.mode, Mode::kPlay);
  EXPECT_EQ(line.windowWidth, 960);
  EXPECT_EQ(line.windowHeight, 540);
  EXPECT_TRUE(line.showFps);
  EXPECT_FALSE(ParseCommandLine({"--shot", "arena4"}).error);
  const std::string help = UsageText();
  for (const char* mentioned :
       {"F11", "F3", "Escape", "--window", "preferences.dat", "analytics.jsonl", "nickname"}) {
    EXPECT_NE(help.find(mentioned), std::string::npos) << mentioned;
  }
}

}  // namespace
}  // namespace gunrush
