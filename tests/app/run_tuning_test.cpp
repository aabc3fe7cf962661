/*
 * Follows changed game numbers from the command line into the played matches and the summary.
 * ParseCommandLine gathers --set and --override into one list and refuses what is wrong in form;
 * CheckRunTuning then folds repeated keys and holds keys and values against the content folder's
 * own numbers. Both come before the first match. The tests take the program's own path, parsing
 * and then RunHeadless, and use the digest to tell whether play has changed. The last test does
 * the same for the two variants of the compare command.
 */
#include "app/run_tuning.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/headless_runner.h"
#include "app/lab/compare_command.h"
#include "game/match/level.h"
#include "tests/scoped_temp_dir.h"

namespace gunrush {
namespace {

namespace fs = std::filesystem;

class RunTuningTest : public ::testing::Test {
 protected:
  void TearDown() override { Level::Reset(); }

  std::string Write(const std::string& name, const std::string& text) const {
    // A stream does not create folders, and some names here hold a path, such as
    // content/resources/Bots.json.
    fs::create_directories((folder_ / name).parent_path());
    std::ofstream(folder_ / name) << text;
    return (folder_ / name).string();
  }

  // Seed and match count are fixed, so a different digest can come from the changes alone. Each
  // change gets a --set of its own, in the order given.
  static RunnerOptions Options(const std::vector<std::string>& changes) {
    std::vector<std::string> arguments = {"--headless", "--matches",    "3", "--seed", "4",
                                          "--json",     "--no-progress"};
    for (const std::string& change : changes) {
      arguments.push_back("--set");
      arguments.push_back(change);
    }
    const CommandLine line = ParseCommandLine(arguments);
    EXPECT_FALSE(line.error) << *line.error;
    return line.runner;
  }

  // The exit status; the output and the errors in `out` and `err`.
  static int Run(const RunnerOptions& options, std::string& out, std::string& err) {
    std::ostringstream text;
    std::ostringstream errors;
    const int status = RunHeadless(options, text, errors);
    out = text.str();
    err = errors.str();
    return status;
  }

  static nlohmann::json Summary(const RunnerOptions& options) {
    std::string out;
    std::string err;
    EXPECT_EQ(Run(options, out, err), 0) << err;
    return nlohmann::json::parse(out);
  }

  ScopedTempDir folder_{"gunrush-tuning"};
};

TEST_F(RunTuningTest, SetAndOverrideFilesCombineInTheOrderGiven) {
  // Nested objects are joined to dotted keys, and a key may already hold a dot: "gun.Shotgun" with
  // "damage" and "bot" inside becomes gun.Shotgun.damage.bot.
  const std::string nested = Write("nested.json", R"({"bot": {"scanRange": 12, "chaseLimit": 4},
                               "gun.Shotgun": {"damage": {"bot": 6}}})");
  const std::string flat = Write("flat.json", R"({"bot.scanRange": 20})");
  const CommandLine line =
      ParseCommandLine({"--headless", "--set", "bot.scanRange=9", "--override", nested, "--set",
                        "bot.chaseLimit=1.5", "--override", flat});
  ASSERT_FALSE(line.error) << *line.error;
  std::vector<std::pair<std::string, double>> read;
  for (const TuningOverride& change : line.runner.tuning)
    read.emplace_back(change.key, change.value);
  // Parsing keeps repeated keys; nothing is folded yet. Keys of one file come in sorted order, as
  // nlohmann::json stores objects, so chaseLimit precedes scanRange although the file has them the
  // other way round.
  const std::vector<std::pair<std::string, double>> expected = {
      {"bot.scanRange", 9},          {"bot.chaseLimit", 4},   {"bot.scanRange", 12},
      {"gun.Shotgun.damage.bot", 6}, {"bot.chaseLimit", 1.5}, {"bot.scanRange", 20}};
  EXPECT_EQ(read, expected);

  // The check folds six changes into three and keeps each key at the place of its first mention.
  // bot.scanRange goes from 9 to 12 to 20 and stays first; bot.chaseLimit goes from 4 to 1.5. The
  // check also fills in the shipped value of each key.
  TuningOverrides checked = line.runner.tuning;
  ASSERT_FALSE(CheckRunTuning({}, checked));
  ASSERT_EQ(checked.size(), 3u);
  EXPECT_EQ(checked[0].value, 20) << "the last --override wins";
  EXPECT_EQ(checked[1].value, 1.5) << "a --set after a file wins over it";
  EXPECT_EQ(checked[0].shipped, 15);
  EXPECT_EQ(checked[2].shipped, 4);
}

TEST_F(RunTuningTest, BadChangesAreOneLineBeforeAnythingPlays) {
  const std::string badJson = Write("bad.json", R"({"bot.scanRange": 12,})");
  const std::string text = Write("text.json", R"({"bot": {"scanRange": "12"}})");
  const std::string list = Write("list.json", R"([1, 2])");
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  };
  // These are refused while the command line is read, before the list of known keys is needed.
  // 1e999 has the form of a number but does not fit a double, so it gets another message than
  // "far" or nan. The trailing comma makes bad.json invalid JSON, and the string "12" is not taken
  // for a number.
  const Case lineCases[] = {
      {{"--set"}, "--set needs KEY=VALUE"},
      {{"--set", "bot.scanRange"},
       "--set needs KEY=VALUE, such as bot.scanRange=12; "
       "\"bot.scanRange\" is not that"},
      {{"--set", "bot.scanRange=far"}, "--set bot.scanRange: \"far\" is not a number"},
      {{"--set", "bot.scanRange=nan"}, "is not a number"},
      {{"--set", "bot.scanRange=1e999"}, "is not a number a run can hold"},
      {{"--override", (folder_ / "absent.json").string()}, "absent.json"},
      {{"--override", badJson}, "bad.json"},
      {{"--override", text}, "text.json: \"bot.scanRange\": expected a number, not \"12\""},
      {{"--override", list}, "list.json: expected one object of keys and numbers"},
      {{"--set", "bot.scanRange=9", "--record", "r.replay"}, "take no --set or --override"},
      {{"--set", "bot.scanRange=9", "--screenshot", "x.png"}, "headless run"},
  };
  for (const Case& c : lineCases) {
    SCOPED_TRACE(c.message);
    // Each case is added to a headless run, so --screenshot meets a mode it does not go with.
    std::vector<std::string> arguments = {"--headless"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const CommandLine line = ParseCommandLine(arguments);
    ASSERT_TRUE(line.error);
    EXPECT_NE(line.error->find(c.message), std::string::npos) << *line.error;
    EXPECT_EQ(line.error->find('\n'), std::string::npos) << "one line";
  }

  // These are well formed and parse without error. It takes the table of keys to see that a name
  // is unknown, a value is out of range or a whole number is needed, so they fail in the run
  // itself.
  const std::pair<const char*, const char*> runCases[] = {
      {"bot.scanRadius=12", "unknown key \"bot.scanRadius\" (did you mean \"bot.scanRange\"?)"},
      {"bot.scanRange=5000", "\"bot.scanRange\" = 5000 is out of range (0 to 1000)"},
      {"gun.Carabine.damage.bot=2.5", "\"gun.Carabine.damage.bot\" takes a whole number, not 2.5"},
  };
  for (const auto& [change, message] : runCases) {
    SCOPED_TRACE(change);
    std::string out;
    std::string err;
    EXPECT_EQ(Run(Options({change}), out, err), 2);
    EXPECT_EQ(out, "") << "nothing played";
    // The whole error text is compared, so a second line or any progress output would fail here.
    EXPECT_EQ(err, "gunrush: error: " + std::string(message) + "\n");
  }
}

// A change plays differently, a change to the shipped value plays the same, and the summary
// lists each with its shipped and its new value.
TEST_F(RunTuningTest, ChangesArePlayedAndRecordedAndTheShippedValueChangesNothing) {
  const nlohmann::json shipped = Summary(Options({}));
  // A run without changes has no tuning entry at all, not an empty one.
  EXPECT_FALSE(shipped.contains("tuning"));
  EXPECT_FALSE(shipped["run"].contains("tuning"));

  // All three values equal the shipped ones, so the play is the same, yet they are still listed:
  // what was asked for is recorded, whether or not it differs.
  const nlohmann::json same =
      Summary(Options({"bot.chargeRate=1.2", "gun.Shotgun.range=7", "bot.botChancePercent=10"}));
  EXPECT_EQ(same["digest"], shipped["digest"]);
  EXPECT_EQ(same["tuning"].size(), 3u);

  // The values are far from the shipped 15 and 4, so that three matches are enough for the digest
  // to move.
  const RunnerOptions changedOptions = Options({"bot.scanRange=40", "gun.Shotgun.damage.bot=30"});
  const nlohmann::json changed = Summary(changedOptions);
  EXPECT_NE(changed["digest"], shipped["digest"]);
  const nlohmann::json expected = nlohmann::json::parse(R"([
      {"key": "bot.scanRange", "shipped": 15.0, "value": 40.0},
      {"key": "gun.Shotgun.damage.bot", "shipped": 4.0, "value": 30.0}])");
  EXPECT_EQ(changed["tuning"], expected);
  EXPECT_EQ(changed["run"]["tuning"], expected) << "part of what the run is, for merge and workers";

  // The same run is played again for the text form, which has to give the same digest and print
  // whole values without a decimal point.
  RunnerOptions textOptions = changedOptions;
  textOptions.json = false;
  std::string out;
  std::string err;
  ASSERT_EQ(Run(textOptions, out, err), 0) << err;
  EXPECT_NE(
      out.find("\nset bot.scanRange from 15 to 40\nset gun.Shotgun.damage.bot from 4 to 30\n"),
      std::string::npos)
      << out;
  EXPECT_NE(out.find("digest " + changed["digest"].get<std::string>()), std::string::npos);
}

TEST_F(RunTuningTest, TheShippedValuesAreThoseOfTheRunsContentFolder) {
  // This folder sets scanRange to 12 where the other tests see 15, so the check below shows whose
  // value is taken.
  Write("content/resources/Bots.json",
        R"({"bot": {"scanRange": 12, "globalScanRange": 10000, "scanInterval": 3,
            "chaseLimit": 6, "steerDistance": 5, "aimedAtAngle": 10, "botChancePercent": 10,
            "chargeRate": 1.2, "pauseAfterShot": 1, "dodgeAngle": 45, "turnSpeed": 4,
            "evadeDistance": 5, "runSpeed": 10, "wanderAngle": 60, "wanderTurnSpeedMin": 2,
            "wanderTurnSpeedMax": 6, "wanderPauseMin": 1, "wanderPauseMax": 3}})");
  std::string error;
  const auto keys = ContentTuningKeys(folder_ / "content", error);
  ASSERT_TRUE(keys) << error;
  EXPECT_EQ(FindTuningKey(*keys, "bot.scanRange")->shipped, 12);
  EXPECT_EQ(FindTuningKey(*keys, "gun.Shotgun.range")->shipped, 7) << "no Guns.json: compiled in";

  // A missing Guns.json falls back to the built-in guns, but one that is there and unusable is an
  // error. It is reported even though the change concerns a bot key and no gun.
  Write("broken/resources/Guns.json", R"({"guns": []})");
  TuningOverrides changes = {{"bot.scanRange", 9}};
  const auto fault = CheckRunTuning(folder_ / "broken", changes);
  ASSERT_TRUE(fault);
  EXPECT_NE(fault->find("Guns.json"), std::string::npos) << *fault;
}

TEST_F(RunTuningTest, CompareChecksVariantBsChangesBeforePlayingAndShowsThem) {
  std::ostringstream out;
  std::ostringstream err;
  // The fault is in variant B alone, yet the command ends with status 2 before variant A has
  // played.
  EXPECT_EQ(
      lab::RunCompare({"--matches", "1", "--no-progress", "--set-b", "bot.scanRange=-3"}, out, err),
      2);
  EXPECT_EQ(err.str(),
            "gunrush compare: error: \"bot.scanRange\" = -3 is out of range (0 to 1000)\n");

  const std::string file = Write("b.json", R"({"bot": {"chaseLimit": 2}})");
  // Emptied so that a failure below shows the text of this call and not the earlier error.
  err.str("");
  // --set applies to both variants; --set-b and --override-b apply to B on top of it. So A plays
  // with scanRange 20, and B has 20 replaced by 25 and takes chaseLimit 2 from the file.
  ASSERT_EQ(lab::RunCompare(
                {"--matches", "2", "--seed", "5", "--time-limit", "20", "--no-progress", "--set",
                 "bot.scanRange=20", "--override-b", file, "--set-b", "bot.scanRange=25"},
                out, err),
            0)
      << err.str();
  const std::string text = out.str();
  EXPECT_NE(text.find("A: 2 matches, seed 5, skill average, bot.scanRange=20 (shipped 15)\n"),
            std::string::npos)
      << text;
  // scanRange is listed first because the shared --set named it first; its later change in B does
  // not move it.
  EXPECT_NE(text.find("B: 2 matches, seed 5, skill average, bot.scanRange=25 (shipped 15), "
                      "bot.chaseLimit=2 (shipped 6)\n"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace gunrush
