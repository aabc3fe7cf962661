/*
 * Plays one chain of matches in a game built for it and gathers a report and a state digest for
 * each finished match. PlayChain sets options, tuning, level counters and nickname before the app
 * starts, then loops over the matches, taking each frame's stick from the autopilot, from a
 * recording or from nowhere. World, level counters and autopilot live on from one match to the
 * next, so the matches form a sequence and cannot be reordered. An interrupted match ends the loop
 * before it reaches the results.
 */
#include "app/chain_player.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "app/autopilot.h"
#include "app/game_app.h"
#include "app/headless_runner.h"
#include "app/replay_file.h"
#include "app/state_digest.h"
#include "app/stop_signals.h"
#include "game/match/content_tuning.h"
#include "game/match/level.h"

namespace gunrush {
namespace {

constexpr std::string_view kNicknameKey = "Nickname";
constexpr std::string_view kDefaultNickname = "Autopilot";

}  // namespace

// Folds the match digests in playing order. The cast hands over the same 64 bits: a digest of 2^63
// or more simply arrives as a negative number.
std::uint64_t ChainResult::Digest() const {
  StateDigest digest;
  for (const PlayedMatch& match : matches) digest.AddInt(static_cast<std::int64_t>(match.digest));
  return digest.Value();
}

bool PlayChain(const ChainPlan& plan, const RunnerOptions& options, const Replay* replay,
               Replay* record, eng::Log& log, const MatchSink& onMatch, ChainResult& result,
               ChainEnd end) {
  // Clears what an earlier chain left in the result. If a later scene load fails, the function
  // returns false and the matches finished up to then stay in it.
  result = {};
  result.plan = plan;
  GameAppOptions appOptions;
  appOptions.contentRoot = options.contentRoot;
  appOptions.keepAnalyticsInMemory = true;
  appOptions.keepPreferencesInMemory = true;
  // The seed comes from the plan in a replay too, so the caller must put the recording's seed
  // there to get the same matches again.
  appOptions.seed = plan.seed;
  appOptions.sound = SoundOutput::kSilent;
  auto game = std::make_unique<GameApp>(appOptions, log);
  GameApp& app = *game;
  if (!options.tuning.empty()) app.World().Module<ContentTuning>().changes = options.tuning;
  app.World().SetDrawn(false);

  if (replay != nullptr) {
    Level::Reset(replay->levelNumber, replay->levelCount, replay->levelLoop);
    app.Preferences().SetString(kNicknameKey, replay->nickname);
  } else {
    Level::Reset(std::clamp(plan.level, 0, Level::kHighestLevel));
    app.Preferences().SetString(kNicknameKey, kDefaultNickname);
  }
  if (record != nullptr) {
    record->seed = plan.seed;
    record->timeLimitSeconds = options.timeLimitSeconds;
    record->levelNumber = Level::LevelNumber();
    record->levelCount = Level::levelCount;
    record->levelLoop = Level::levelLoop;
    record->nickname = app.Preferences().GetString(kNicknameKey);
    record->matches.clear();
  }

  if (!app.Start("Main")) return false;
  eng::World& world = app.World();
  Autopilot autopilot(plan.seed ^ 0x9e3779b97f4a7c15ULL, lab::ProfileOf(options.skill));
  for (int m = 0; m < plan.matches; ++m) {
    if (m > 0 && !world.LoadSceneNow("Main")) return false;
    // Restarts with each match, because a recording holds one stick list per match. Past the end
    // of its list a replay returns a neutral stick.
    std::size_t frame = 0;
    const std::vector<eng::Vec2>* frames =
        replay != nullptr ? &replay->matches[static_cast<std::size_t>(m)] : nullptr;
    StickSource stick = [&](eng::World& w, std::int64_t) -> eng::Vec2 {
      switch (options.input) {
        case RunnerOptions::Input::kAutopilot:
          return autopilot.Steer(w);
        case RunnerOptions::Input::kIdle:
          return {};
        case RunnerOptions::Input::kReplay:
          return frame < frames->size() ? (*frames)[frame] : eng::Vec2{};
      }
      return {};
    };
    std::vector<eng::Vec2> sticks;
    const MatchReport report = PlayMatch(
        world, stick, options.timeLimitSeconds,
        [&](eng::Vec2 value) {
          if (record != nullptr) sticks.push_back(value);
          ++frame;
        },
        [] { return StopSignals::Received() != 0; });
    // An unfinished match stays out of the results and the recording, so that the recording
    // replays to the digest printed.
    if (report.interrupted) {
      result.interrupted = true;
      break;
    }
    if (record != nullptr) record->matches.push_back(std::move(sticks));
    StateDigest digest;
    digest.AddWorld(world);
    result.matches.push_back({plan.index, report, digest.Value()});
    if (onMatch) onMatch(result.matches.back());
  }
  // Deliberately never freed: the process ends after the run (see ChainEnd).
  if (end == ChainEnd::kLeaveToProcessExit) static_cast<void>(game.release());
  return true;
}

}  // namespace gunrush
