#include "app/headless_runner.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iomanip>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <vector>

#include "app/autopilot.h"
#include "app/game_app.h"
#include "app/lab/lab_report.h"
#include "app/lab/lab_summary.h"
#include "app/match_session.h"
#include "app/pending_file.h"
#include "app/replay_file.h"
#include "app/state_digest.h"
#include "app/stop_signals.h"
#include "game/match/level.h"

namespace gunrush {
namespace {

constexpr std::string_view kNicknameKey = "Nickname";
constexpr std::string_view kDefaultNickname = "Autopilot";

struct PlayedMatch {
  MatchReport report;
  std::string digest;
};

struct LevelSummary {
  int wins = 0;
  int losses = 0;
  int timeouts = 0;
  std::vector<double> times;
  std::vector<int> points;
  std::map<int, int> guns;  // gun level reached -> matches
  std::vector<int> botLevels;
};

// The largest resident memory of this process so far, in mebibytes.
double PeakMemoryMiB() {
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0.0;
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // Linux reports kibibytes
}

// Players count levels from 1; the level counter counts from 0.
int ShownLevel(int counter) { return counter + 1; }

double Mean(const std::vector<double>& values) {
  if (values.empty()) return 0.0;
  double sum = 0.0;
  for (const double value : values) sum += value;
  return sum / static_cast<double>(values.size());
}

double Spread(const std::vector<double>& values) {
  if (values.size() < 2) return 0.0;
  const double mean = Mean(values);
  double squares = 0.0;
  for (const double value : values) squares += (value - mean) * (value - mean);
  return std::sqrt(squares / static_cast<double>(values.size() - 1));
}

template <typename T>
std::vector<double> AsDoubles(const std::vector<T>& values) {
  return {values.begin(), values.end()};
}

class ProgressBar {
 public:
  ProgressBar(std::ostream& err, int total, bool enabled)
      : err_(err), total_(total), enabled_(enabled && total > 1) {}

  void Update(int done, int wins, int losses, double simulatedSeconds, double wallSeconds) {
    if (!enabled_) return;
    constexpr int kWidth = 30;
    const int filled = total_ > 0 ? done * kWidth / total_ : kWidth;
    const double rate = wallSeconds > 0.0 ? simulatedSeconds / wallSeconds : 0.0;
    err_ << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
         << std::string(static_cast<std::size_t>(kWidth - filled), '.') << "] " << done << "/"
         << total_ << " matches, " << wins << " won, " << losses << " lost, " << std::fixed
         << std::setprecision(0) << rate << " sim s/s" << std::flush;
    if (done == total_) err_ << '\n';
  }
  // Ends the bar's line early, for a run that stops before its last match.
  void Abandon() {
    if (enabled_) err_ << '\n';
  }

 private:
  std::ostream& err_;
  int total_;
  bool enabled_;
};

void PrintSummary(std::ostream& out, const std::map<int, LevelSummary>& levels,
                  const std::vector<PlayedMatch>& played, double simulatedSeconds,
                  double wallSeconds, const std::string& digest, const std::string& notes) {
  out << "gunrush headless: " << played.size() << " match(es), " << std::fixed
      << std::setprecision(1) << simulatedSeconds << " s simulated in " << std::setprecision(2)
      << wallSeconds << " s (" << std::setprecision(0)
      << (wallSeconds > 0 ? simulatedSeconds / wallSeconds : 0.0) << " simulated s per s), peak "
      << std::setprecision(1) << PeakMemoryMiB() << " MiB resident\n";
  for (const auto& [level, summary] : levels) {
    out << "level " << ShownLevel(level) << ": " << summary.wins << " won, " << summary.losses
        << " lost, " << summary.timeouts << " timed out; match time " << std::setprecision(1)
        << Mean(summary.times) << " s +/- " << Spread(summary.times) << "; kills per match "
        << Mean(AsDoubles(summary.points)) << "; guns reached";
    for (const auto& [gun, count] : summary.guns) out << " " << gun << ":" << count;
    const auto maxBot = summary.botLevels.empty()
                            ? 0
                            : *std::max_element(summary.botLevels.begin(), summary.botLevels.end());
    out << "; bot levels mean " << std::setprecision(2) << Mean(AsDoubles(summary.botLevels))
        << " max " << maxBot << "\n";
  }
  out << notes << "digest " << digest << "\n";
}

nlohmann::json SummaryJson(const std::map<int, LevelSummary>& levels,
                           const std::vector<PlayedMatch>& played, double simulatedSeconds,
                           double wallSeconds, const std::string& digest,
                           const RunnerOptions& options, int stopSignal) {
  nlohmann::json levelList = nlohmann::json::array();
  for (const auto& [level, summary] : levels) {
    nlohmann::json guns = nlohmann::json::object();
    for (const auto& [gun, count] : summary.guns) guns[std::to_string(gun)] = count;
    levelList.push_back({{"level", ShownLevel(level)},
                         {"wins", summary.wins},
                         {"losses", summary.losses},
                         {"timeouts", summary.timeouts},
                         {"meanMatchSeconds", Mean(summary.times)},
                         {"matchSecondsSpread", Spread(summary.times)},
                         {"meanKills", Mean(AsDoubles(summary.points))},
                         {"gunsReached", guns},
                         {"meanBotLevel", Mean(AsDoubles(summary.botLevels))}});
  }
  nlohmann::json matchList = nlohmann::json::array();
  for (const PlayedMatch& match : played) {
    matchList.push_back({{"level", ShownLevel(match.report.level)},
                         {"result", OutcomeName(match.report.outcome)},
                         {"seconds", match.report.seconds},
                         {"kills", match.report.points},
                         {"gunLevel", match.report.gunLevel},
                         {"botLevels", match.report.botLevels},
                         {"digest", match.digest}});
  }
  return {{"seed", options.seed},
          {"matchCount", played.size()},
          {"simulatedSeconds", simulatedSeconds},
          {"wallSeconds", wallSeconds},
          {"peakMemoryMiB", PeakMemoryMiB()},
          {"levels", levelList},
          {"matches", matchList},
          {"interrupted", stopSignal != 0},
          {"digest", digest}};
}

}  // namespace

int RunHeadless(const RunnerOptions& requested, std::ostream& out, std::ostream& err) {
  RunnerOptions options = requested;
  std::optional<Replay> replay;
  if (options.input == RunnerOptions::Input::kReplay) {
    std::string error;
    replay = ReadReplayFile(options.replayFile, error);
    if (!replay) {
      err << "gunrush: error: " << error << "\n";
      return 2;
    }
    options.seed = replay->seed;
    options.matches = static_cast<int>(replay->matches.size());
    options.timeLimitSeconds = replay->timeLimitSeconds;
  }

  // Before the first match, so a path that cannot be written is found before a long run.
  std::optional<PendingFile> recording;
  if (!options.recordFile.empty()) {
    recording.emplace(options.recordFile);
    if (!recording->IsOpen()) {
      err << "gunrush: error: " << recording->Error() << "\n";
      return 2;
    }
  }
  const StopSignals stopSignals;

  eng::Log log(err);
  log.SetQuiet(true);
  GameAppOptions appOptions;
  appOptions.contentRoot = options.contentRoot;
  appOptions.keepAnalyticsInMemory = true;
  appOptions.keepPreferencesInMemory = true;
  appOptions.seed = options.seed;
  appOptions.sound = SoundOutput::kSilent;
  GameApp app(appOptions, log);

  Replay record;
  record.seed = options.seed;
  record.timeLimitSeconds = options.timeLimitSeconds;
  if (replay) {
    Level::Reset(replay->levelNumber, replay->levelCount, replay->levelLoop);
    app.Preferences().SetString(kNicknameKey, replay->nickname);
  } else {
    Level::Reset(std::clamp(options.level, 0, Level::kHighestLevel));
    app.Preferences().SetString(kNicknameKey, kDefaultNickname);
  }
  record.levelNumber = Level::LevelNumber();
  record.levelCount = Level::levelCount;
  record.levelLoop = Level::levelLoop;
  record.nickname = app.Preferences().GetString(kNicknameKey);

  if (!app.Start("Main")) return 2;
  eng::World& world = app.World();
  Autopilot autopilot(options.seed ^ 0x9e3779b97f4a7c15ULL, lab::ProfileOf(options.skill));

  std::vector<PlayedMatch> played;
  std::map<int, LevelSummary> levels;
  StateDigest runDigest;
  ProgressBar progress(err, options.matches, options.progress);
  const auto wallStart = std::chrono::steady_clock::now();
  double simulated = 0.0;
  int wins = 0;
  int losses = 0;
  for (int m = 0; m < options.matches; ++m) {
    if (m > 0 && !world.LoadSceneNow("Main")) return 2;
    std::size_t frame = 0;
    const std::vector<eng::Vec2>* frames =
        replay ? &replay->matches[static_cast<std::size_t>(m)] : nullptr;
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
    std::vector<eng::Vec2> recorded;
    const MatchReport report = PlayMatch(
        world, stick, options.timeLimitSeconds,
        [&](eng::Vec2 value) {
          recorded.push_back(value);
          ++frame;
        },
        [] { return StopSignals::Received() != 0; });
    // An unfinished match stays out of the summary and the recording, so that the recording
    // replays to the digest printed.
    if (report.interrupted) break;
    record.matches.push_back(std::move(recorded));
    StateDigest matchDigest;
    matchDigest.AddWorld(world);
    runDigest.AddInt(static_cast<std::int64_t>(matchDigest.Value()));
    played.push_back({report, matchDigest.Hex()});

    LevelSummary& summary = levels[report.level];
    summary.wins += report.outcome == MatchOutcome::kWin ? 1 : 0;
    summary.losses += report.outcome == MatchOutcome::kLoss ? 1 : 0;
    summary.timeouts += report.outcome == MatchOutcome::kTimeout ? 1 : 0;
    summary.times.push_back(report.seconds);
    summary.points.push_back(report.points);
    ++summary.guns[report.gunLevel];
    summary.botLevels.insert(summary.botLevels.end(), report.botLevels.begin(),
                             report.botLevels.end());
    wins += report.outcome == MatchOutcome::kWin ? 1 : 0;
    losses += report.outcome == MatchOutcome::kLoss ? 1 : 0;
    simulated += report.seconds;
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallStart;
    progress.Update(m + 1, wins, losses, simulated, wall.count());
  }
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallStart;
  const int stopSignal = StopSignals::Received();
  if (stopSignal != 0) {
    progress.Abandon();
    err << "gunrush: stopped by " << StopSignals::Name(stopSignal) << " after " << played.size()
        << " of " << options.matches << " matches\n";
  }

  bool recorded = true;
  if (recording && played.empty()) {
    // A replay holds at least one match; the pending file goes away with `recording`.
    err << "gunrush: no match finished, so nothing was recorded\n";
  } else if (recording && !recording->Commit(SerializeReplay(record))) {
    err << "gunrush: error: " << recording->Error() << "\n";
    recorded = false;
  }
  const std::string digest = runDigest.Hex();
  nlohmann::json summary =
      SummaryJson(levels, played, simulated, wall.count(), digest, options, stopSignal);
  lab::AddLabFields(summary, options);
  if (options.json) {
    out << summary.dump(2) << "\n";
  } else {
    PrintSummary(out, levels, played, simulated, wall.count(), digest, lab::SummaryNotes(summary));
  }
  if (!options.reportFile.empty()) {
    const int reportStatus = lab::WriteRunReport(summary, options.reportFile, err);
    if (reportStatus != 0 && stopSignal == 0) return reportStatus;
  }
  if (stopSignal != 0) return StopSignals::ExitStatus(stopSignal);
  return recorded ? 0 : 2;
}

}  // namespace gunrush
