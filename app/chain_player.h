#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "app/match_session.h"
#include "app/run_plan.h"

namespace eng {
class Log;
}

namespace gunrush {

struct Replay;
struct RunnerOptions;

struct PlayedMatch {
  int chain = 0;  // the chain's place in the run
  MatchReport report;
  std::uint64_t digest = 0;  // StateDigest of the world when the match ended
};

// What one chain came to: its finished matches in order.
struct ChainResult {
  ChainPlan plan;
  std::vector<PlayedMatch> matches;
  bool interrupted = false;  // stopped on request before its last match

  // The chain's digest: the match digests taken in, in order. A run of one chain has it as its
  // digest, as runs have always had.
  std::uint64_t Digest() const;
};

using MatchSink = std::function<void(const PlayedMatch& match)>;

// What becomes of a chain's game once its last match is over.
enum class ChainEnd {
  kTearDown,
  // For a process that ends right after the run: the game is left to the end of the process,
  // never freed. Tearing down a world (every object, component and parsed document) costs about
  // a thirtieth of a one-match run and shows nothing: the results are read before, and the
  // teardown writes nothing. Only for builds that do not check for leaks.
  kLeaveToProcessExit,
};

// Plays `plan` in this process from a fresh start: a new game on the chain's seed, the level
// counters reset to the chain's level, the default nickname. With `replay` the sticks, counters
// and nickname are the recording's; with `record` the chain is recorded into it. Each finished
// match goes to `onMatch` as soon as it ends. A stop signal (StopSignals) ends the chain between
// two frames, the unfinished match left out. False when the content cannot be loaded (the log
// says why).
bool PlayChain(const ChainPlan& plan, const RunnerOptions& options, const Replay* replay,
               Replay* record, eng::Log& log, const MatchSink& onMatch, ChainResult& result,
               ChainEnd end = ChainEnd::kTearDown);

}  // namespace gunrush
