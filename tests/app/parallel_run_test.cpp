/*
 * Checks that splitting a run over chains, worker processes and shards does not change what is
 * played. Run passes RunnerOptions to RunHeadless and parses the JSON summary; summaries are then
 * compared without the machine's figures, or written to a temporary folder and joined again by
 * Merge. Failures are judged by exit status and error text, with shell scripts standing in for
 * broken workers and edited summaries for bad shards. The command line, the dealing of chains and
 * the folding of digests are tested directly, with no match played.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/command_line.h"
#include "app/headless_runner.h"
#include "app/merge_command.h"
#include "app/run_plan.h"
#include "app/run_summary.h"
#include "app/state_digest.h"
#include "game/match/level.h"
#include "tests/app/signal_after_matches.h"
#include "tests/scoped_temp_dir.h"

namespace gunrush {
namespace {

namespace fs = std::filesystem;

// What differs between two plays of one run: the machine's figures.
nlohmann::json WithoutFigures(nlohmann::json summary) {
  // The job count is dropped too, as it tells how the run was spread and not what was played.
  // Erasing a key that is absent does nothing, and the summary is a copy, so the caller keeps the
  // full one.
  for (const char* key : {"wallSeconds", "peakMemoryMiB", "jobs", "workerPeakMemoryMiB"}) {
    summary.erase(key);
  }
  return summary;
}

class ParallelRunTest : public ::testing::Test {
 protected:
  // Level keeps its number in static state that outlives a test, so it is put back for the next
  // one.
  void TearDown() override { Level::Reset(); }

  // One fixed seed makes runs with equal options comparable. JSON output is what Run parses, and
  // progress is off so that the error stream holds messages alone. Workers are started from the
  // program at GUNRUSH_BINARY and not from this test executable.
  static RunnerOptions Options(int matches, int chains, int jobs) {
    RunnerOptions options;
    options.seed = 21;
    options.matches = matches;
    options.chains = chains;
    options.jobs = jobs;
    options.timeLimitSeconds = 60;
    options.workerProgram = GUNRUSH_BINARY;
    options.json = true;
    options.progress = false;
    return options;
  }

  // A function that returns a value cannot use ASSERT, so a failed run is reported with its error
  // text first and the parse follows regardless.
  static nlohmann::json Run(const RunnerOptions& options) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunHeadless(options, out, err), 0) << err.str();
    return nlohmann::json::parse(out.str());
  }

  // The exit status of a run that fails, its error text in `err`.
  static int Fail(const RunnerOptions& options, std::string& err) {
    std::ostringstream out;
    std::ostringstream errors;
    const int status = RunHeadless(options, out, errors);
    err = errors.str();
    return status;
  }

  // Both strings are replaced on each call, so one pair can serve a whole table of cases.
  int Merge(std::vector<std::string> arguments, std::string& out, std::string& err) {
    std::ostringstream text;
    std::ostringstream errors;
    const int status = RunMerge(arguments, text, errors);
    out = text.str();
    err = errors.str();
    return status;
  }

  // The stream is a temporary, so the file is flushed and closed before its path is handed out.
  fs::path WriteSummary(const std::string& name, const nlohmann::json& summary) {
    const fs::path file = folder_ / name;
    std::ofstream(file) << summary.dump(2);
    return file;
  }

  ScopedTempDir folder_;
};

TEST_F(ParallelRunTest, AnyNumberOfJobsGivesTheSameSummaryAndDigests) {
  // There are two ways to get four chains: 12 matches dealt over 4 chains, or one match started on
  // each of the 4 levels.
  for (const bool perLevel : {false, true}) {
    SCOPED_TRACE(perLevel ? "per level" : "chains");
    RunnerOptions options = Options(12, 4, 1);
    if (perLevel) {
      options.chains = 0;
      options.perLevel = 1;
    }
    // The run with one job is the yardstick for the others.
    const nlohmann::json alone = Run(options);
    EXPECT_EQ(alone["jobs"], 1);
    for (const int jobs : {2, AvailableCores()}) {
      SCOPED_TRACE(jobs);
      options.jobs = jobs;
      const nlohmann::json side = Run(options);
      EXPECT_EQ(WithoutFigures(side), WithoutFigures(alone));
      // There are never more workers than chains: with 16 cores the summary still says 4 jobs.
      EXPECT_EQ(side["jobs"], std::min(jobs, 4));
      EXPECT_GT(side["workerPeakMemoryMiB"], 0.0);
    }
  }
}

TEST_F(ParallelRunTest, ChainsAreDealtOutAndTheFirstPlaysOnTheRunsSeed) {
  const nlohmann::json run = Run(Options(11, 4, 2));
  // 11 matches over 4 chains give 2 each with 3 left over, and the first three chains take one
  // more: 3, 3, 3, 2.
  ASSERT_EQ(run["chains"].size(), 4u);
  std::vector<int> lengths;
  for (const auto& chain : run["chains"]) lengths.push_back(chain["matches"]);
  EXPECT_EQ(lengths, (std::vector<int>{3, 3, 3, 2}));
  EXPECT_EQ(run["chains"][0]["seed"], 21);
  // Later chains get seeds of their own; two chains with the same seed would play the same matches
  // twice.
  EXPECT_NE(run["chains"][1]["seed"], run["chains"][2]["seed"]);

  // Chain 1 is the run a single process plays on the same seed with its length: one chain is
  // what a run always was, so its digest is the run's digest.
  RunnerOptions one = Options(3, 0, 4);
  // Marks the job count as asked for, which is what makes the run mention that it cannot use 4
  // jobs.
  one.jobsGiven = true;
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(RunHeadless(one, out, err), 0) << err.str();
  EXPECT_NE(err.str().find("a run of one chain plays on one core"), std::string::npos)
      << "asked for jobs it cannot use, the run says so";
  const nlohmann::json single = nlohmann::json::parse(out.str());
  EXPECT_EQ(single["jobs"], 1);
  EXPECT_EQ(single["digest"], run["chains"][0]["digest"]);
  EXPECT_EQ(single["chains"][0]["digest"], single["digest"]);
  // Matches are listed in chain order, so the first three of the whole run are those of chain 1.
  for (int m = 0; m < 3; ++m) EXPECT_EQ(single["matches"][m], run["matches"][m]);
}

TEST_F(ParallelRunTest, PerLevelStartsTheSameNumberOfMatchesOnEveryLevel) {
  // The single match given here does not count; perLevel sets the size, and 3 on each of 4 levels
  // make 12.
  RunnerOptions options = Options(1, 0, 3);
  options.perLevel = 3;
  const nlohmann::json run = Run(options);
  ASSERT_EQ(run["matches"].size(), 12u);
  for (int level = 1; level <= 4; ++level) {
    EXPECT_EQ(run["levels"][level - 1]["level"], level);
    const auto& figures = run["levels"][level - 1];
    // The outcomes may fall any way, but they have to add up to the 3 matches started on that
    // level. The list counts from 0 and the levels from 1.
    EXPECT_EQ(
        figures["wins"].get<int>() + figures["losses"].get<int>() + figures["timeouts"].get<int>(),
        3);
  }
}

TEST_F(ParallelRunTest, ShardsMergeIntoTheWholeRun) {
  const RunnerOptions whole = Options(13, 5, 2);
  const nlohmann::json expected = Run(whole);
  std::vector<std::string> files;
  // The files are stored in this order, so files[0] is shard 3, files[1] is shard 1 and files[2]
  // is shard 2. The cases below depend on it.
  for (const int index : {3, 1, 2}) {  // in any order
    RunnerOptions shard = whole;
    shard.shard = {index, 3};
    const nlohmann::json part = Run(shard);
    EXPECT_EQ(part["shard"]["index"], index);
    files.push_back(WriteSummary("shard" + std::to_string(index) + ".json", part));
  }
  std::string out;
  std::string err;
  std::vector<std::string> arguments = files;
  arguments.push_back("--json");
  ASSERT_EQ(Merge(arguments, out, err), 0) << err;
  EXPECT_EQ(WithoutFigures(nlohmann::json::parse(out)), WithoutFigures(expected));
  ASSERT_EQ(Merge(files, out, err), 0) << err;
  // The text form has to show the same digest on a line of its own.
  EXPECT_NE(out.find("\ndigest " + expected["digest"].get<std::string>() + "\n"), std::string::npos)
      << out;

  // Each bad file differs from a good shard in one respect, so each case meets the check it is
  // meant for.
  nlohmann::json stopped = nlohmann::json::parse(std::ifstream(files[0]));
  stopped["interrupted"] = true;
  nlohmann::json otherRun = nlohmann::json::parse(std::ifstream(files[1]));
  // The run block says which run a shard belongs to, so another seed there makes it a stranger.
  otherRun["run"]["seed"] = 22;
  nlohmann::json damaged = nlohmann::json::parse(std::ifstream(files[1]));
  // The match entry changes while the digest listed for its chain stays, so recomputing the
  // chain's digest gives another value.
  damaged["matches"][0]["kills"] = 99;
  damaged["matches"][0]["digest"] = "0000000000000000";
  const std::string stoppedFile = WriteSummary("stopped.json", stopped);
  const std::string otherFile = WriteSummary("other.json", otherRun);
  const std::string damagedFile = WriteSummary("damaged.json", damaged);
  struct Case {
    std::vector<std::string> files;
    const char* message;
  };
  // The first case leaves out shard 2. Shard 1 holds chain 1 alone, so chain 2 is the first one
  // missed. Giving shard 1 twice is refused as well and does not count its matches double.
  const Case cases[] = {
      {{files[0], files[1]}, "chain 2 of 5 is in none of the files: a shard is missing"},
      {{files[0], files[1], files[2], files[1]}, "is in both"},
      {{stoppedFile, files[1], files[2]}, "stopped before its end"},
      {{files[0], otherFile, files[2]}, "is a share of another run"},
      {{files[0], damagedFile, files[2]}, "do not give the digest it lists"},
      {{files[0], (folder_ / "absent.json").string()}, "cannot be opened"},
      {{}, "merge needs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(Merge(c.files, out, err), 2);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
}

// Workers play with the run's changed numbers, so any --jobs gives the same digests with them;
// shards of one run with other changes are not one run.
TEST_F(ParallelRunTest, ChangedNumbersReachTheWorkersAndMergeRefusesShardsWithOthers) {
  RunnerOptions options = Options(6, 3, 1);
  options.tuning = {{"bot.chaseLimit", 2}, {"gun.Shotgun.damage.bot", 9}};
  const nlohmann::json alone = Run(options);
  options.jobs = 3;
  const nlohmann::json side = Run(options);
  EXPECT_EQ(WithoutFigures(side), WithoutFigures(alone));
  // Without this check the equality above would also hold if the changes were ignored everywhere.
  EXPECT_NE(side["digest"], Run(Options(6, 3, 3))["digest"]) << "the changes were played";

  // Both halves keep the seed, the match count and the chains, so the differing chaseLimit is all
  // that can tell them apart.
  options.shard = {1, 2};
  const std::string first = WriteSummary("first.json", Run(options));
  RunnerOptions other = options;
  other.shard = {2, 2};
  other.tuning = {{"bot.chaseLimit", 3}};
  const std::string second = WriteSummary("second.json", Run(other));
  std::string out;
  std::string err;
  EXPECT_EQ(Merge({first, second}, out, err), 2);
  EXPECT_NE(err.find("is a share of another run"), std::string::npos) << err;
}

TEST_F(ParallelRunTest, AWorkerThatFailsIsAnErrorNamingItsChain) {
  // Writes a shell script to act as the worker. The stream is closed at the end of its statement,
  // before the script runs, and owner_all makes the file executable.
  const auto script = [&](const std::string& name, const std::string& body) {
    const fs::path file = folder_ / name;
    std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(file, fs::perms::owner_all);
    return file;
  };
  struct Case {
    fs::path program;
    const char* message;
  };
  // A worker gets the run and the chain as two lines on its input. Two scripts read both before
  // they go wrong, while quits.sh leaves at once without reading, so a worker that takes no input
  // is covered too.
  const Case cases[] = {
      {script("crash.sh", "read run; read chain; kill -SEGV $$"), "was killed by SIGSEGV"},
      {script("quits.sh", "exit 3"), "exited with status 3"},
      {script("babbles.sh", "read run; read chain; echo hello"), "wrote a line that is not"},
      {folder_ / "no-such-program", "cannot run"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    RunnerOptions options = Options(8, 4, 2);
    options.workerProgram = c.program;
    std::string err;
    EXPECT_EQ(Fail(options, err), 2);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    // A program that cannot be started says nothing about a particular chain, so the chain is
    // looked for with the scripts alone.
    if (c.program.extension() == ".sh") {
      // 8 matches over 4 chains make 2 each. With two jobs chain 2 may fail as well, but the
      // message has to name chain 1.
      EXPECT_NE(err.find("chain 1 of 4 (seed 21, from level 1, 2 matches)"), std::string::npos)
          << err;
    }
  }
  // The worker is the real program this time, and the content folder is what fails.
  RunnerOptions broken = Options(8, 4, 2);
  broken.contentRoot = folder_ / "no content";
  std::string err;
  EXPECT_EQ(Fail(broken, err), 2);
  EXPECT_NE(err.find("could not be played: its content did not load"), std::string::npos) << err;

  // The crash script serves again, now for the command that repeats the failing chain. Its numbers
  // are the chain's own seed, level and length, with the run's time limit.
  RunnerOptions options = Options(8, 4, 2);
  options.workerProgram = cases[0].program;
  Fail(options, err);
  EXPECT_NE(err.find("to play that chain alone: gunrush --headless --seed 21 --level 1 --matches "
                     "2 --time-limit 60"),
            std::string::npos)
      << err;
}

TEST_F(ParallelRunTest, AStopSignalReachesTheWorkersAndKeepsWhatTheyFinished) {
  // 400 matches are far more than get played before the signal, so the stop falls in the middle of
  // the run.
  RunnerOptions options = Options(400, 4, 2);
  options.progress = true;
  // This buffer sits behind the error stream and raises SIGTERM after 3 matches. It follows the
  // run by its output, so progress has to be on.
  SignalAfterMatches errors(SIGTERM, 3);
  std::ostream err(&errors);
  std::ostringstream out;
  // 143 is 128 plus 15, the number of SIGTERM, as shells report a process ended by that signal.
  ASSERT_EQ(RunHeadless(options, out, err), 143) << errors.str();
  EXPECT_NE(errors.str().find("stopped by SIGTERM after"), std::string::npos) << errors.str();
  // A stopped run still prints a complete JSON summary.
  const nlohmann::json stopped = nlohmann::json::parse(out.str());
  EXPECT_EQ(stopped["interrupted"], true);
  EXPECT_GE(stopped["matchCount"], 3);
  EXPECT_LT(stopped["matchCount"], 40) << "the workers stopped at once";
  std::string error;
  // What was finished has to be readable as chains, as in a full summary.
  EXPECT_TRUE(ChainsOfSummary(stopped, error)) << error;
  // A chain has 100 matches and fewer than 40 were played in all, so none of those listed can have
  // reached its end.
  for (const auto& chain : stopped["chains"]) EXPECT_EQ(chain["interrupted"], true);
}

TEST(ParallelRunCommandLine, ReadsChainsJobsAndShardsAndRefusesBadOnes) {
  const CommandLine good = ParseCommandLine(
      {"--headless", "--matches", "40", "--chains", "8", "--jobs", "3", "--shard", "2/4"});
  // The streamed message is evaluated when the check fails and not otherwise, so an empty error is
  // not dereferenced.
  ASSERT_FALSE(good.error) << *good.error;
  EXPECT_EQ(good.runner.chains, 8);
  EXPECT_EQ(good.runner.jobs, 3);
  EXPECT_EQ(good.runner.shard.index, 2);
  EXPECT_EQ(good.runner.shard.count, 4);
  EXPECT_EQ(ParseCommandLine({"--headless"}).runner.jobs, 0) << "0: one per core";
  EXPECT_EQ(ParseCommandLine({"merge", "a.json"}).mode, Mode::kMerge);

  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  };
  // A shard count above the chain count would leave a shard with nothing to play, so 2/2 is
  // refused for the default single chain and 1/3 for two chains. --per-level fixes both the match
  // count and the starting levels, so it clashes with --matches and --level. A recording holds one
  // chain, which rules out --chains 2 and --per-level.
  const Case cases[] = {
      {{"--jobs", "0"}, "--jobs needs a whole number from 1 to 1024; \"0\" is out of range"},
      {{"--jobs", "2x"}, "--jobs needs a whole number"},
      {{"--jobs"}, "--jobs needs a whole number"},
      {{"--shard", "0/2"}, "--shard needs I/N"},
      {{"--shard", "3/2"}, "--shard needs I/N"},
      {{"--shard", "1/"}, "--shard needs I/N"},
      {{"--shard", " 1/2"}, "--shard needs I/N"},
      {{"--shard", "2/2"}, "the run has 1 chain(s)"},
      {{"--matches", "8", "--chains", "2", "--shard", "1/3"}, "the run has 2 chain(s)"},
      {{"--chains", "0"}, "--chains needs a whole number"},
      {{"--matches", "3", "--chains", "4"}, "--chains 4 is more than the 3 match(es)"},
      {{"--per-level", "2", "--matches", "5"}, "--per-level plays"},
      {{"--per-level", "2", "--level", "3"}, "--per-level plays"},
      {{"--matches", "4", "--chains", "2", "--record", "r.rep"}, "hold one chain"},
      {{"--per-level", "1", "--replay", "r.rep"}, "hold one chain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front() + " " + c.message);
    const CommandLine line = ParseCommandLine(c.arguments);
    ASSERT_TRUE(line.error);
    EXPECT_NE(line.error->find(c.message), std::string::npos) << *line.error;
  }
}

}  // namespace
}  // namespace gunrush

namespace gunrush {
namespace {

TEST(RunPlan, ShardsCoverEveryChainOnceInOrderAndNoneIsEmpty) {
  for (int chains = 1; chains <= 9; ++chains) {
    RunnerOptions options;
    options.matches = 20;
    options.chains = chains;
    const std::vector<ChainPlan> plan = PlanRun(options);
    // The shard count stops at the number of chains, because beyond it some share would have to be
    // empty.
    for (int count = 1; count <= chains; ++count) {
      SCOPED_TRACE(std::to_string(chains) + " chains in " + std::to_string(count) + " shards");
      int next = 0;
      for (int index = 1; index <= count; ++index) {
        const std::vector<ChainPlan> share = ShareOf(plan, {index, count});
        ASSERT_FALSE(share.empty());
        // Comparing each index with one running counter catches gaps, repeats and wrong order
        // together. Chain indexes start at 0, shard indexes at 1.
        for (const ChainPlan& chain : share) EXPECT_EQ(chain.index, next++);
      }
      // The counter ends at the chain count, so no chain is left over after the last shard.
      EXPECT_EQ(next, chains);
    }
  }
}

TEST(RunPlan, TheRunDigestFollowsFromTheChainDigestsInOrder) {
  // Builds a chain of one match whose digest is given, which is enough because chain digests
  // follow from match digests.
  const auto chainOf = [](std::uint64_t matchDigest) {
    ChainResult chain;
    chain.matches.push_back({0, {}, matchDigest});
    return chain;
  };
  const ChainResult a = chainOf(1);
  const ChainResult b = chainOf(2);
  EXPECT_EQ(RunDigest({a}), a.Digest()) << "one chain: the run's digest as it always was";
  EXPECT_NE(RunDigest({a, b}), RunDigest({b, a}));
  // The run's digest starts from the first chain's and takes in each later one. That is why one
  // chain gives its own digest unchanged, and why swapping two chains gives another.
  StateDigest expected(a.Digest());
  // The cast passes on all 64 bits of the unsigned digest, though large values turn negative.
  expected.AddInt(static_cast<std::int64_t>(b.Digest()));
  EXPECT_EQ(RunDigest({a, b}), expected.Value());
}

}  // namespace
}  // namespace gunrush
