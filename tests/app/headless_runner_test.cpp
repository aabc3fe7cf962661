/*
 * Tests the headless runner end to end, together with the replay format and the command line that
 * feed it. The fixture's Run and RunFailing start RunHeadless with streams in memory and return
 * the JSON summary or the error text. Runs are compared by digest: the same seed, or a recording
 * played back, must end in the same one. Replay tests serialize a sample, damage its fields or
 * bytes and expect ParseReplay to refuse it. Level numbers count from 0 inside the program and
 * from 1 in what users type and read.
 */
#include "app/headless_runner.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <streambuf>

#include "app/chain_player.h"
#include "app/command_line.h"
#include "app/replay_file.h"
#include "engine/core/log.h"
#include "game/match/level.h"
#include "tests/app/signal_after_matches.h"
#include "tests/scoped_temp_dir.h"

namespace gunrush {
namespace {

namespace fs = std::filesystem;

// Binary mode and stream-buffer iterators keep each byte, whitespace included. A file that cannot
// be opened gives an empty string.
std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the file's contents; binary mode keeps line-ending translation away from replay bytes.
void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// Options that play back `file`.
RunnerOptions ReplayOf(const fs::path& file) {
  RunnerOptions options;
  options.input = RunnerOptions::Input::kReplay;
  options.replayFile = file;
  return options;
}

// A short replay with every header field away from its default.
Replay SampleReplay() {
  // Two matches, the second without a single frame, so the format has to carry an empty match too.
  // The nickname mixes in letters beyond ASCII, whose length in bytes differs from their count.
  // The level loop stays within the level count, as ParseReplay demands.
  Replay replay;
  replay.seed = 9;
  replay.levelNumber = 2;
  replay.levelCount = 6;
  replay.levelLoop = 1;
  replay.nickname = "Mr.Пер4ик";
  replay.timeLimitSeconds = 45.5;
  replay.matches = {{{1, 0}, {-1, 0.5f}}, {}};
  return replay;
}

// Runs change the global Level state, so it is reset after each test.
class HeadlessRunnerTest : public ::testing::Test {
 protected:
  void TearDown() override { Level::Reset(); }

  // The run's JSON summary.
  nlohmann::json Run(RunnerOptions options) {
    // The options come by value, so forcing JSON and silencing progress does not reach the
    // caller's copy, which tests go on to use.
    options.json = true;
    options.progress = false;
    std::ostringstream out;
    std::ostringstream err;
    // ASSERT needs a function returning void, so a failed run is noted here and execution goes on
    // to the parse, which throws if nothing was printed.
    EXPECT_EQ(RunHeadless(options, out, err), 0) << err.str();
    return nlohmann::json::parse(out.str());
  }

  // A run that must fail: its exit status, with the error text in `err`.
  int RunFailing(RunnerOptions options, std::string& err) {
    options.progress = false;
    std::ostringstream out;
    std::ostringstream errors;
    const int status = RunHeadless(options, out, errors);
    // The summary stream must stay empty, so that a script reading it does not take a refused run
    // for a result.
    EXPECT_EQ(out.str(), "") << "no summary of a run that did not start";
    err = errors.str();
    return status;
  }

  ScopedTempDir folder_;
};

TEST_F(HeadlessRunnerTest, SameSeedSameDigestAndARecordingReplaysToIt) {
  RunnerOptions options;
  options.seed = 42;
  options.matches = 3;
  options.timeLimitSeconds = 60;
  // Only the first run records; the path is cleared before the second, so equal digests also show
  // that recording leaves the game unchanged.
  options.recordFile = folder_ / "run.replay";
  const nlohmann::json first = Run(options);
  options.recordFile.clear();
  const nlohmann::json second = Run(options);
  EXPECT_EQ(first["digest"], second["digest"]);
  ASSERT_EQ(first["matches"].size(), 3u);

  // No seed is given here: what the replay needs must come from the file.
  const RunnerOptions replay = ReplayOf(folder_ / "run.replay");
  const nlohmann::json replayed = Run(replay);
  EXPECT_EQ(replayed["digest"], first["digest"]);
  // Comparing match by match tells where a replay first strays, which the digest of the whole run
  // cannot.
  for (std::size_t m = 0; m < 3; ++m) {
    EXPECT_EQ(replayed["matches"][m]["digest"], first["matches"][m]["digest"]) << "match " << m;
  }

  // Guards against a digest that is constant, with which the comparisons above would pass for
  // nothing.
  options.seed = 43;
  EXPECT_NE(Run(options)["digest"], first["digest"]) << "another seed plays another game";
}

// The executable leaves its last game to the end of the process (ChainEnd): that is only the
// same run if tearing a game down after its matches adds nothing to what the run writes.
TEST_F(HeadlessRunnerTest, TearingDownAFinishedGameWritesNothing) {
  RunnerOptions options;
  options.timeLimitSeconds = 20;
  const ChainPlan plan{0, 5, 0, 2};
  std::ostringstream err;
  eng::Log log(err);
  std::string beforeTeardown;
  ChainResult result;
  // The callback overwrites the snapshot after each match, so it ends up with the log as it stood
  // after the second one. Whatever is written between that and the return of PlayChain shows as a
  // difference.
  ASSERT_TRUE(PlayChain(
      plan, options, nullptr, nullptr, log, [&](const PlayedMatch&) { beforeTeardown = err.str(); },
      result));
  ASSERT_EQ(result.matches.size(), 2u);
  EXPECT_EQ(err.str(), beforeTeardown);
}

TEST_F(HeadlessRunnerTest, ConsecutiveWinsAdvanceTheLevel) {
  RunnerOptions options;
  options.matches = 6;
  options.seed = 3;
  const nlohmann::json run = Run(options);
  // Levels as players count them: 1 to 4, and round again.
  int expected = 1;
  for (const auto& match : run["matches"]) {
    EXPECT_EQ(match["level"], expected);
    // A win moves on one level and wraps after the last: 1 % 4 + 1 is 2, 4 % 4 + 1 is 1. After a
    // match that is not won the same level is expected again.
    if (match["result"] == "win") expected = expected % 4 + 1;
  }
}

TEST_F(HeadlessRunnerTest, SummariesCountLevelsFromOne) {
  const CommandLine line = ParseCommandLine(
      {"--headless", "--level", "4", "--seed", "5", "--time-limit", "20", "--no-progress"});
  ASSERT_FALSE(line.error) << *line.error;
  // The flag's 4 is stored as one less, while the summaries below must show 4 again.
  EXPECT_EQ(line.runner.level, Level::kHighestLevel) << "level 4 is the last";
  const nlohmann::json json = Run(line.runner);
  EXPECT_EQ(json["matches"][0]["level"], 4);
  EXPECT_EQ(json["levels"][0]["level"], 4);

  std::ostringstream out;
  std::ostringstream err;
  // Run worked on a copy, so the JSON flag is still unset in line.runner and this second run
  // prints the plain text summary.
  ASSERT_EQ(RunHeadless(line.runner, out, err), 0) << err.str();
  EXPECT_NE(out.str().find("\nlevel 4: "), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("level 0"), std::string::npos) << out.str();
}

TEST_F(HeadlessRunnerTest, AnUnwritableRecordingIsRefusedBeforeTheRunStarts) {
  fs::create_directory(folder_ / "a folder");
  // Two ways a path cannot be written: its parent folder is missing, or the target is itself a
  // folder. Their messages end differently.
  for (const fs::path& target : {folder_ / "missing" / "run.replay", folder_ / "a folder"}) {
    SCOPED_TRACE(target.string());
    RunnerOptions options;
    options.recordFile = target;
    options.input = RunnerOptions::Input::kIdle;
    // Idle input and a tiny limit keep the test short even if the run were wrongly allowed to
    // start.
    options.timeLimitSeconds = 0.05;
    std::string err;
    EXPECT_EQ(RunFailing(options, err), 2);
    EXPECT_EQ(err, "gunrush: error: cannot write " + target.string() +
                       (target.filename() == "a folder" ? ": it is a folder\n"
                                                        : ": No such file or directory\n"));
    EXPECT_TRUE(fs::is_empty(folder_ / "a folder")) << "no stray temporary file";
    EXPECT_FALSE(fs::exists(folder_ / "a folder.tmp")) << "no stray temporary file";

    // A content folder that does not exist fails the run at its first load: the recording's
    // path must be refused before that.
    options.contentRoot = folder_ / "no content";
    // Both the path and the content folder are wrong now, so the message shows which was looked at
    // first.
    EXPECT_EQ(RunFailing(options, err), 2);
    EXPECT_NE(err.find("cannot write " + target.string()), std::string::npos) << err;
  }
}

TEST_F(HeadlessRunnerTest, ASignalStopsTheRunWithItsSummaryAndRecording) {
  // Each signal gets a complete run of its own, recording over the same file.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    RunnerOptions options;
    options.seed = 11;
    // Far more matches than the test waits for, so the run can end only through the signal.
    options.matches = 1000;
    options.timeLimitSeconds = 60;
    options.recordFile = folder_ / "stopped.replay";
    options.json = true;
    // This is the stream buffer behind `err`, so what the runner writes there passes through it.
    // Progress is not switched off here, unlike in the fixture's helpers.
    SignalAfterMatches errors(signal, 2);
    std::ostream err(&errors);
    std::ostringstream out;
    // The shell's convention for a process ended by a signal: 128 plus its number, so 130 for
    // SIGINT, which is 2.
    ASSERT_EQ(RunHeadless(options, out, err), 128 + signal) << errors.str();
    EXPECT_NE(errors.str().find("stopped by SIG"), std::string::npos) << errors.str();

    const nlohmann::json stopped = nlohmann::json::parse(out.str());
    EXPECT_EQ(stopped["matchCount"], 2) << "the match under way is left out";
    EXPECT_EQ(stopped["interrupted"], true);
    // Playing back the recording must give the digest of the interrupted run, so file and summary
    // have to stop at the same match.
    const RunnerOptions replay = ReplayOf(options.recordFile);
    const nlohmann::json replayed = Run(replay);
    EXPECT_EQ(replayed["digest"], stopped["digest"]) << "the recording holds what was summed up";
    EXPECT_EQ(replayed["interrupted"], false);
    EXPECT_FALSE(fs::exists(folder_ / "stopped.replay.tmp"));
  }
}

TEST(ReplayFile, RoundTripsAndRefusesDamage) {
  const Replay replay = SampleReplay();
  const std::string bytes = SerializeReplay(replay);
  std::string error;
  const auto parsed = ParseReplay(bytes, error);
  ASSERT_TRUE(parsed) << error;
  EXPECT_EQ(parsed->nickname, replay.nickname);
  EXPECT_EQ(parsed->levelCount, 6);
  EXPECT_EQ(parsed->timeLimitSeconds, 45.5);
  ASSERT_EQ(parsed->matches.size(), 2u);
  // 0.5 x 32767 is 16383.5, which no whole step hits, so the value returns slightly off; one step
  // is the tolerance.
  EXPECT_NEAR(parsed->matches[0][1].y, 0.5f, 1.0f / 32767.0f) << "axes keep 16 bits";

  // Tries each shorter length from the empty string to one byte less than the whole, so no field
  // may be read past the end.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    EXPECT_FALSE(ParseReplay(bytes.substr(0, cut), error)) << "cut at " << cut;
  }
  // One byte too many is refused as well: the data must end where the format does.
  EXPECT_FALSE(ParseReplay(bytes + "x", error));
  std::string forged = bytes;
  // The first byte belongs to the magic, and the message must say so, not just report damage.
  forged[0] = 'X';
  EXPECT_FALSE(ParseReplay(forged, error));
  EXPECT_NE(error.find("magic"), std::string::npos);
}

TEST(ReplayFile, EveryDamagedByteIsRefused) {
  const std::string bytes = SerializeReplay(SampleReplay());
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    // The masks flip the lowest bit, a middle one, the highest and all eight. None is zero, so
    // each really changes the byte.
    for (const unsigned flip : {0x01u, 0x10u, 0x80u, 0xFFu}) {
      std::string damaged = bytes;
      // The cast to unsigned char comes before the XOR, since a negative char would be widened
      // with its sign.
      damaged[at] = static_cast<char>(static_cast<unsigned char>(damaged[at]) ^ flip);
      std::string error;
      EXPECT_FALSE(ParseReplay(damaged, error)) << "byte " << at << " ^ " << flip;
      EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    }
  }
}

TEST(ReplayFile, RefusesWhatTheCommandLineWouldRefuse) {
  constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
  // `damage` is a plain function pointer, which works because the lambdas capture nothing.
  struct Case {
    const char* what;
    void (*damage)(Replay&);
    const char* message;
  };
  // Levels are stored from 0 and reported from 1: -1 reads as level 0 and 6 as level 7. The
  // largest stored value must read as 2147483648, one more than 32 bits with a sign can hold, so
  // the sum needs a wider type. A count of kMost - 1 is refused because the sample's two matches
  // could both be won and carry it past the limit.
  const Case cases[] = {
      {"level -1", [](Replay& r) { r.levelNumber = -1; },
       "starts on level 0; levels run from 1 to 4"},
      {"level 7", [](Replay& r) { r.levelNumber = 6; },
       "starts on level 7; levels run from 1 to 4"},
      {"the largest level", [](Replay& r) { r.levelNumber = kMost; }, "level 2147483648;"},
      {"no time", [](Replay& r) { r.timeLimitSeconds = 0; }, "time limit"},
      {"negative time", [](Replay& r) { r.timeLimitSeconds = -5; }, "time limit"},
      {"endless time",
       [](Replay& r) { r.timeLimitSeconds = std::numeric_limits<double>::infinity(); },
       "time limit"},
      {"no match", [](Replay& r) { r.matches.clear(); }, "holds no match"},
      {"negative count", [](Replay& r) { r.levelCount = -1; }, "level counters"},
      {"negative loop", [](Replay& r) { r.levelLoop = -1; }, "level counters"},
      {"more loops than wins", [](Replay& r) { r.levelLoop = r.levelCount + 1; }, "level counters"},
      {"a count the wins overflow", [](Replay& r) { r.levelCount = kMost - 1; }, "level counters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Replay replay = SampleReplay();
    c.damage(replay);
    std::string error;
    // The damaged values are serialized anew, so the bytes are intact and the refusal must come
    // from the values themselves.
    EXPECT_FALSE(ParseReplay(SerializeReplay(replay), error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  // The other side of the limits: highest level, largest count and as many loops as wins must
  // still be accepted.
  Replay edge = SampleReplay();
  edge.levelNumber = Level::kHighestLevel;
  edge.levelCount = kMost - 2;  // two matches: the count can reach its largest value, not pass it
  edge.levelLoop = edge.levelCount;
  std::string error;
  EXPECT_TRUE(ParseReplay(SerializeReplay(edge), error)) << error;
}

TEST_F(HeadlessRunnerTest, AReplayWithABadHeaderStopsWithOneLine) {
  Replay replay = SampleReplay();
  replay.levelNumber = 6;
  WriteBytes(folder_ / "bad.replay", SerializeReplay(replay));
  const RunnerOptions options = ReplayOf(folder_ / "bad.replay");
  std::string err;
  EXPECT_EQ(RunFailing(options, err), 2);
  // The whole text is compared, so the file's path, the reason and the single newline are all
  // fixed.
  EXPECT_EQ(err, "gunrush: error: " + options.replayFile.string() +
                     ": the replay starts on level 7; levels run from 1 to 4\n");
}

// Version 1 wrote the same fields without the checksum at the end.
TEST_F(HeadlessRunnerTest, AVersionOneRecordingStillReplays) {
  RunnerOptions options;
  options.seed = 5;
  options.matches = 2;
  options.timeLimitSeconds = 30;
  options.recordFile = folder_ / "new.replay";
  const nlohmann::json recorded = Run(options);
  std::string bytes = Contents(options.recordFile);
  // Ensures that byte 4 exists and that four bytes can be cut from the end without the size
  // wrapping below zero.
  ASSERT_GT(bytes.size(), 12u);
  // Turns the new recording into an old one: byte 4 carries the version, and the last four bytes
  // are the checksum that version 1 lacked.
  bytes[4] = 1;
  bytes.resize(bytes.size() - 4);
  WriteBytes(folder_ / "old.replay", bytes);

  const RunnerOptions replay = ReplayOf(folder_ / "old.replay");
  EXPECT_EQ(Run(replay)["digest"], recorded["digest"]);
}

TEST(CommandLine, ReadsFlagsAndRefusesBadOnes) {
  const CommandLine good =
      ParseCommandLine({"--headless", "--level", "2", "--seed", "7", "--matches", "5",
                        "--time-limit", "30", "--idle", "--record", "r.bin", "--json"});
  ASSERT_FALSE(good.error);
  EXPECT_EQ(good.mode, Mode::kHeadless);
  EXPECT_EQ(good.runner.level, 1) << "level 2 as players count them";
  EXPECT_EQ(good.runner.seed, 7u);
  EXPECT_EQ(good.runner.matches, 5);
  EXPECT_EQ(good.runner.input, RunnerOptions::Input::kIdle);
  EXPECT_TRUE(good.runner.json);

  // Each entry must be refused by itself. Several are numbers to strtod, such as " 5" with its
  // leading space, the hexadecimal 0x1p3 and nan, so the parser has to be stricter than that.
  // Replaying and recording cannot be combined.
  for (const std::vector<std::string>& bad :
       std::vector<std::vector<std::string>>{{"--level", "0"},
                                             {"--level", "5"},
                                             {"--level"},
                                             {"--matches", "0"},
                                             {"--matches", "99999999999"},
                                             {"--time-limit", " 5"},
                                             {"--time-limit", "0x1p3"},
                                             {"--time-limit", "0"},
                                             {"--seed", "-1"},
                                             {"--time-limit", "nan"},
                                             {"--frobnicate"},
                                             {"--replay", "a", "--record", "a"},
                                             {"--window", "960"},
                                             {"--window", "960x"},
                                             {"--window", "10x10"},
                                             {"--window", "960x540x2"},
                                             {"--shot", "arena5"}}) {
    // A lone flag has no second word, hence the size test before bad[1] is printed.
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
  // The last arena that is accepted; arena5 is among the refused ones above.
  EXPECT_FALSE(ParseCommandLine({"--shot", "arena4"}).error);
  const std::string help = UsageText();
  // Keys, files and options a player must be able to find in the help; removing one from the usage
  // text fails here by name.
  for (const char* mentioned :
       {"F11", "F3", "Escape", "--window", "preferences.dat", "analytics.jsonl", "nickname"}) {
    EXPECT_NE(help.find(mentioned), std::string::npos) << mentioned;
  }
  // The number is well formed but too large for 32 bits, and the message must say that it is out
  // of range. The dereference relies on an error being set.
  EXPECT_EQ(*ParseCommandLine({"--matches", "99999999999"}).error,
            "--matches needs a whole number from 1 to 2147483647; \"99999999999\" is out of range");
  EXPECT_NE(std::string(UsageText()).find("1 to 4"), std::string::npos);
}

}  // namespace
}  // namespace gunrush
