#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>

#include "app/lab/skill_profile.h"
#include "app/run_plan.h"
#include "game/match/content_tuning.h"

namespace gunrush {

struct RunnerOptions {
  enum class Input { kAutopilot, kIdle, kReplay };

  std::filesystem::path contentRoot;  // empty: the default content
  int level = 0;                      // the level counter before the first match
  std::uint64_t seed = 1;
  int matches = 1;
  double timeLimitSeconds = 300.0;  // game time per match
  Input input = Input::kAutopilot;
  std::filesystem::path replayFile;  // with Input::kReplay
  std::filesystem::path recordFile;  // empty: no recording
  bool json = false;
  bool progress = true;  // a progress bar on the error stream for several matches
  lab::Skill skill = lab::Skill::kAverage;  // how well the autopilot plays
  std::filesystem::path reportFile;         // empty: no HTML report

  // How the run is cut into chains (see run_plan.h): 0 for both is one chain of `matches`.
  int chains = 0;    // the matches dealt out to this many chains
  int perLevel = 0;  // this many single matches started on each level, in place of `matches`
  Shard shard;       // the share of the chains this invocation plays
  int jobs = 0;      // processes playing chains side by side; 0: one per available core
  bool jobsGiven = false;
  // Changes to the content's numbers for this run (--set, --override), applied in order, the
  // last change of a key winning; checked against the content before the first match. A tool
  // that plays runs in-process fills this with {key, value} pairs (TuningKeys lists the keys).
  TuningOverrides tuning;
  // The program a worker process runs (this one when empty); tests name the built executable.
  std::filesystem::path workerProgram;
  // Whether the game of the last chain played in this process is torn down when the chain ends.
  // The executable's entry point clears it when the process ends right after the run (see
  // ChainEnd); everything else, tests included, frees every game.
  bool tearDownLastGame = true;
};

// Plays matches of "Main" without a window, at 100 frames per second of game time, as fast as the
// machine allows; each ends at the win or loss panel or at the time limit, and consecutive wins
// advance through the levels as in play; a run of several chains plays them in worker processes
// side by side, with the same results whatever the number of processes. Prints a summary (or one
// JSON document) to `out`; returns the process exit status.
int RunHeadless(const RunnerOptions& options, std::ostream& out, std::ostream& err);

}  // namespace gunrush
