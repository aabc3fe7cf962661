/*
 * Runs the tune command in-process and judges it by its exit status, its messages and the files it
 * leaves. Refused command lines end with status 2, finished searches with 0 and an interrupted one
 * with 130. The searches play real matches and write two files to a temporary folder: the override
 * file, and beside it a .tune.json with the figures for each candidate. One test feeds the
 * override file back into RunHeadless with the same seed and limits, which ties the reported rates
 * to what a player of those values gets.
 */
#include "app/lab/tune_command.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/command_line.h"
#include "app/headless_runner.h"
#include "app/lab/lab_run.h"
#include "app/run_tuning.h"
#include "game/match/level.h"
#include "tests/app/signal_after_matches.h"
#include "tests/scoped_temp_dir.h"

namespace gunrush::lab {
namespace {

// One refused command line; message is only a part of the expected error, so the wording around it
// may change freely.
struct BadLine {
  std::vector<std::string> arguments;
  std::string message;
};

TEST(TuneCommand, RefusesABadCommandLineWithOneClearLine) {
  // Parsing only picks the mode here: a target of "x" gets through, and it is RunTune that refuses
  // bad values. RunTune also takes its arguments without the leading "tune".
  EXPECT_EQ(ParseCommandLine({"tune", "--target", "x"}).mode, Mode::kTune);
  const std::vector<std::string> target = {"--target", "0.8,0.65,0.5,0.4"};
  // Puts a valid target in front of the given arguments, so that the case fails for its own reason
  // and not for a missing target. with({"--out"}) gives --target, the four rates, then --out.
  const auto with = [&](std::vector<std::string> more) {
    more.insert(more.begin(), target.begin(), target.end());
    return more;
  };
  // The order of checks matters in some rows: five rates without any --param must complain about
  // the rates, not about the missing --param. Equal bounds such as 10..10 are refused too, since
  // they leave nothing to search. The later rows have a well-formed range but break the rules of
  // the key itself: its name, its limits or its whole-number type.
  const std::vector<BadLine> cases = {
      {{"--param", "bot.scanRange=10..20"}, "tune needs --target"},
      {{"--target", "0.8,0.65,0.5", "--param", "bot.scanRange=10..20"}, "four win rates"},
      {{"--target", "0.8,0.65,0.5,0.4,0.3"}, "four win rates"},
      {{"--target", "0.8,0.65,0.5,1.5"}, "four win rates"},
      {{"--target", "0.8,,0.5,0.4"}, "four win rates"},
      {{"--target"}, "four win rates"},
      {with({}), "at least one --param"},
      {with({"--param", "bot.scanRange=20..10"}), "LOW below HIGH"},
      {with({"--param", "bot.scanRange=10..10"}), "LOW below HIGH"},
      {with({"--param", "bot.scanRange=10-20"}), "KEY=LOW..HIGH"},
      {with({"--param", "=10..20"}), "KEY=LOW..HIGH"},
      {with({"--param", "bot.scanRange=a..20"}), "KEY=LOW..HIGH"},
      {with({"--param", "bot.scanRange"}), "KEY=LOW..HIGH"},
      {with({"--param", "bot.scanRange=1..2", "--param", "bot.scanRange=1..3"}), "given twice"},
      {with({"--param", "bot.scanRange=10..20", "--candidates", "0"}), "--candidates needs"},
      {with({"--param", "bot.scanRange=10..20", "--matches-per-level", "x"}),
       "--matches-per-level needs"},
      {with({"--param", "bot.scanRange=10..20", "--matches", "9"}), "it takes no --matches"},
      {with({"--param", "bot.scanRange=10..20", "--replay", "r.bin"}), "it takes no --replay"},
      {with({"--param", "bot.scanRange=10..20", "--out"}), "--out needs a file name"},
      {with({"--param", "bot.scanRange=10..20", "--jobs", "0"}), "--jobs needs"},
      {with({"--param", "bot.scanRange=10..20", "--wobble"}), "unknown option \"--wobble\""},
      {with({"--param", "bot.scanRang=10..20"}), "did you mean \"bot.scanRange\""},
      {with({"--param", "bot.scanRange=-5..20"}), "out of range"},
      {with({"--param", "bot.botChancePercent=0.5..10"}), "takes a whole number"},
      {with({"--param", "bot.scanRange=10..20", "--set", "bot.chaseLimit=-1"}), "out of range"},
      {with({"--param", "bot.scanRange=10..20", "--out", "/no/such/folder/t.json"}),
       "/no/such/folder/t"},
  };
  for (const BadLine& c : cases) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunTune(c.arguments, out, err), 2) << c.message;
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    // The first newline must also be the last character, which holds for just one finished line.
    EXPECT_EQ(err.str().find('\n'), err.str().size() - 1) << "one line: " << err.str();
    EXPECT_TRUE(out.str().empty());
  }
}

// A missing or broken file makes parse throw, which GoogleTest reports as a failure of the calling
// test.
nlohmann::json ReadJson(const std::filesystem::path& file) {
  std::ifstream in(file);
  return nlohmann::json::parse(in);
}

class TuneRun : public ::testing::Test {
 protected:
  // The matches move the static level state, which would otherwise carry over into the next test
  // in this process.
  void TearDown() override { Level::Reset(); }

  // A short tune of the real game: one 20 s match started on each level per candidate.
  int Tune(std::vector<std::string> more, std::ostream& err) {
    // Seed, time limit and matches per level are fixed here and repeated by hand in the replay
    // below; change them in both places or the rates no longer compare.
    std::vector<std::string> arguments = {"--target",
                                          "0.8,0.65,0.5,0.4",
                                          "--matches-per-level",
                                          "1",
                                          "--time-limit",
                                          "20",
                                          "--seed",
                                          "3",
                                          "--jobs",
                                          "1",
                                          "--out",
                                          Out().string()};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return RunTune(arguments, out_, err);
  }
  // The figures file takes its name from this one: tuned.json gives tuned.tune.json in the same
  // folder.
  std::filesystem::path Out() const { return folder_ / "tuned.json"; }

  ScopedTempDir folder_{"gunrush-tune"};
  // Shared by all Tune calls of a test, so a second call adds its output after the first.
  std::ostringstream out_;
};

TEST_F(TuneRun, WritesTheBestAsAnOverrideThatPlaysItsMeasuredRatesAgain) {
  std::ostringstream err;
  ASSERT_EQ(
      Tune({"--param", "bot.scanRange=8..24", "--param", "bot.botChancePercent=0..40", "--set",
            "bot.chaseLimit=5", "--candidates", "4", "--report", (folder_ / "best.html").string()},
           err),
      0)
      << err.str();
  // The first candidate is the starting point itself, not a drawn one, so its values can be
  // spelled out in full.
  EXPECT_NE(err.str().find("candidate 1/4: bot.scanRange=15 bot.botChancePercent=10 | win rates"),
            std::string::npos)
      << "the search starts from the content's values: " << err.str();
  EXPECT_NE(err.str().find("candidate 4/4"), std::string::npos);

  const nlohmann::json figures = ReadJson(folder_ / "tuned.tune.json");
  EXPECT_EQ(figures["target"], nlohmann::json({0.8, 0.65, 0.5, 0.4}));
  EXPECT_EQ(figures["candidates"].size(), 4U);
  EXPECT_EQ(figures["end"], "the budget of candidates reached");
  // A lower objective is better: the one reported for the whole search may not exceed that of any
  // candidate tried.
  for (const nlohmann::json& candidate : figures["candidates"]) {
    EXPECT_GE(candidate["objective"].get<double>(), figures["objective"].get<double>());
  }
  TuningOverrides changes;
  // ReadOverrideFile returns an error text, so an empty optional means success.
  ASSERT_EQ(ReadOverrideFile(Out(), changes), std::nullopt);
  std::map<std::string, double> values;
  for (const TuningOverride& change : changes) values[change.key] = change.value;
  // Three keys: the two searched ones and the bot.chaseLimit given with --set. Without that last
  // one the file would not describe the game that was measured. Checking the size first also
  // matters because operator[] on the map would add a missing key as 0.
  EXPECT_EQ(values.size(), 3U);
  EXPECT_EQ(values["bot.chaseLimit"], 5.0) << "the run's own change comes along";
  EXPECT_EQ(figures["set"]["bot.scanRange"], values["bot.scanRange"]);
  EXPECT_EQ(figures["set"]["bot.botChancePercent"], values["bot.botChancePercent"]);
  // The search has to keep to whole numbers for this key, as the command line does when it refuses
  // 0.5..10.
  EXPECT_EQ(values["bot.botChancePercent"], std::round(values["bot.botChancePercent"]));
  EXPECT_TRUE(std::filesystem::exists(folder_ / "best.html"));

  // Plays the written overrides with the settings that Tune passes, so each level must end with
  // exactly the wins the search recorded.
  RunnerOptions again;
  again.perLevel = 1;
  again.timeLimitSeconds = 20;
  again.seed = 3;
  again.jobs = 1;
  again.progress = false;
  again.json = true;
  again.tuning = changes;
  std::ostringstream summary;
  ASSERT_EQ(RunHeadless(again, summary, err), 0) << err.str();
  std::string error;
  const std::optional<LabRun> run = ReadRunDocument(nlohmann::json::parse(summary.str()), error);
  ASSERT_TRUE(run) << error;
  const auto tally = TallyByLevel(*run);
  for (const nlohmann::json& level : figures["levels"]) {
    SCOPED_TRACE(level.dump());
    EXPECT_EQ(level["wins"], tally.at(level["level"].get<int>()).wins);
    EXPECT_EQ(level["matches"], 1);
    // With one match a level the rate is either 0 or 1, the edges where an interval most easily
    // fails to include the rate it belongs to.
    EXPECT_LE(level["interval95"][0].get<double>(), level["winRate"].get<double>());
    EXPECT_GE(level["interval95"][1].get<double>(), level["winRate"].get<double>());
  }
  EXPECT_NE(out_.str().find("best: bot.scanRange="), std::string::npos) << out_.str();
  // A key may be both searched and set. With a single candidate the search never leaves its start,
  // so the file must hold the 20 from --set and not the content's 15. This run overwrites the
  // earlier tuned.json.
  std::ostringstream fromSet;
  ASSERT_EQ(Tune({"--param", "bot.scanRange=8..24", "--set", "bot.scanRange=20", "--candidates",
                  "1", "--no-progress"},
                 fromSet),
            0);
  EXPECT_EQ(ReadJson(Out())["bot.scanRange"], 20.0) << "or from the run's own value of the key";
}

TEST_F(TuneRun, ACtrlCKeepsTheBestSoFar) {
  // The stream buffer raises the signal once this text has been written, so the stop comes at a
  // known point of the search and not after some delay.
  SignalAfterText stopAfterSecond(SIGINT, "candidate 2/");
  std::ostream err(&stopAfterSecond);
  // 130 is the usual shell status for SIGINT: 128 plus signal number 2.
  EXPECT_EQ(Tune({"--param", "bot.scanRange=8..24", "--candidates", "6"}, err), 130)
      << stopAfterSecond.str();
  EXPECT_NE(stopAfterSecond.str().find("stopped by SIGINT"), std::string::npos);
  EXPECT_EQ(stopAfterSecond.str().find("candidate 3/"), std::string::npos);
  const nlohmann::json figures = ReadJson(folder_ / "tuned.tune.json");
  // The second candidate was already reported when the signal came, so it stays in the figures,
  // and both files are written in spite of the stop.
  EXPECT_EQ(figures["candidates"].size(), 2U);
  EXPECT_EQ(figures["end"], "stopped before the search ended");
  EXPECT_TRUE(ReadJson(Out()).contains("bot.scanRange"));
}

}  // namespace
}  // namespace gunrush::lab
