/*
 * Runs the tune command: it searches ranges of content numbers for a setting that brings each
 * level's win rate near a target, and writes the best one found. RunTune reads tune's own flags,
 * passes the rest to the ordinary command line parser, opens the output files, searches, and lets
 * Finish write the results. ReadRun must come before Search because it completes the parameters
 * with their kind and starting value. The exit status is 0 on success, 2 on an error, or the one
 * belonging to a stop signal.
 */
#include "app/lab/tune_command.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <sstream>

#include "app/command_line.h"
#include "app/lab/candidate_player.h"
#include "app/lab/coordinate_search.h"
#include "app/lab/lab_report.h"
#include "app/lab/tune_outcome.h"
#include "app/number_text.h"
#include "app/pending_file.h"
#include "app/run_summary.h"
#include "app/run_tuning.h"
#include "app/stop_signals.h"

namespace gunrush::lab {
namespace {

constexpr int kDefaultPerLevel = 40;
constexpr int kMostCandidates = 10000;

// The command line as tune reads it. `target` is optional so that a missing flag can be told from
// a given one, and `runArguments` holds whatever is not tune's own, in its original order, for
// ParseCommandLine.
struct TuneLine {
  std::optional<TuneTarget> target;
  std::vector<TuneParameter> parameters;
  int perLevel = kDefaultPerLevel;
  TuneLimits limits;
  std::string outFile = "tuned.json";
  std::string reportFile;
  std::vector<std::string> runArguments;
};

// "0.8,0.65,0.5,0.4": four rates from 0 to 1.
std::optional<TuneTarget> ReadTarget(const std::string& text) {
  TuneTarget target{};
  std::size_t begin = 0;
  for (std::size_t level = 0; level < target.size(); ++level) {
    const std::size_t comma = text.find(',', begin);
    const bool last = level + 1 == target.size();
    // The last rate must have no comma after it and each earlier one must have one, so three rates
    // and five rates are both refused.
    if (last != (comma == std::string::npos)) return std::nullopt;
    const std::string_view piece =
        std::string_view(text).substr(begin, last ? std::string::npos : comma - begin);
    double rate = 0.0;
    if (ReadDecimalNumber(piece, rate) != NumberText::kRead || rate < 0.0 || rate > 1.0) {
      return std::nullopt;
    }
    target[level] = rate;
    // After the last rate `comma` is npos and this wraps to 0, but the loop ends before it is
    // used.
    begin = comma + 1;
  }
  return target;
}

// "KEY=LOW..HIGH" with LOW below HIGH, each in decimal notation.
std::optional<TuneParameter> ReadParameter(const std::string& text) {
  const std::size_t equals = text.find('=');
  // The search for the dots starts at the equals sign, so dots in the key do not count. In
  // "bot.scanRange=10..20" the equals sign is at 13 and the dots at 16, which gives "10" from
  // position 14 and "20" from position 18.
  const std::size_t dots = text.find("..", equals == std::string::npos ? 0 : equals);
  if (equals == 0 || equals == std::string::npos || dots == std::string::npos) return std::nullopt;
  TuneParameter parameter;
  parameter.key = text.substr(0, equals);
  const std::string_view view(text);
  // The negated comparison at the end refuses equal ends as well as reversed ones.
  if (ReadDecimalNumber(view.substr(equals + 1, dots - equals - 1), parameter.low) !=
          NumberText::kRead ||
      ReadDecimalNumber(view.substr(dots + 2), parameter.high) != NumberText::kRead ||
      !(parameter.low < parameter.high)) {
    return std::nullopt;
  }
  return parameter;
}

// Reads one of tune's own flags at arguments[i]; false when it is not one of them.
bool ReadTuneFlag(const std::vector<std::string>& arguments, std::size_t& i, TuneLine& line,
                  std::optional<std::string>& error) {
  const std::string& flag = arguments[i];
  if (flag != "--target" && flag != "--param" && flag != "--matches-per-level" &&
      flag != "--per-level" && flag != "--candidates" && flag != "--out" && flag != "--report") {
    return false;
  }
  // Taking the value moves `i`, so the caller's loop steps over it, while `flag` still refers to
  // the flag. A flag at the end of the line gets empty text, which the target, range and file name
  // branches refuse.
  const std::string text = i + 1 < arguments.size() ? arguments[++i] : std::string();
  if (flag == "--target") {
    line.target = ReadTarget(text);
    if (!line.target) {
      error =
          "--target needs four win rates from 0 to 1, one per level, such as "
          "0.8,0.65,0.5,0.4; \"" +
          text + "\" is not that";
    }
  } else if (flag == "--param") {
    std::optional<TuneParameter> parameter = ReadParameter(text);
    if (!parameter) {
      error = "--param needs KEY=LOW..HIGH with LOW below HIGH, such as bot.scanRange=10..20; \"" +
              text + "\" is not that";
      return true;
    }
    // A key may have one range only, since each parameter supplies its own value for its key in a
    // candidate's setting.
    for (const TuneParameter& given : line.parameters) {
      if (given.key == parameter->key) error = "--param " + given.key + " is given twice";
    }
    line.parameters.push_back(std::move(*parameter));
  } else if (flag == "--candidates") {
    error = ReadWholeOption(flag, text, 1, kMostCandidates, line.limits.candidates);
  } else if (flag == "--out" || flag == "--report") {
    if (text.empty()) error = flag + " needs a file name";
    (flag == "--out" ? line.outFile : line.reportFile) = text;
  } else {
    // What remains is --matches-per-level and --per-level, two spellings of one option.
    error = ReadWholeOption(flag, text, 1, 1000000, line.perLevel);
  }
  return true;
}

std::optional<TuneLine> ReadTuneLine(const std::vector<std::string>& arguments,
                                     std::string& error) {
  TuneLine line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::optional<std::string> fault;
    // When this returns false it has not moved `i`, so arguments[i] is still the argument it did
    // not know.
    if (!ReadTuneFlag(arguments, i, line, fault)) {
      const std::string& flag = arguments[i];
      for (const char* refused : {"--matches", "--chains", "--level", "--shard", "--replay",
                                  "--record", "--json", "--headless"}) {
        if (flag == refused) {
          fault =
              "tune plays --matches-per-level N matches on each level on its own: it takes "
              "no " +
              flag;
        }
      }
      // Values of run flags are separate arguments and also arrive here; keeping the order leaves
      // each behind its flag.
      line.runArguments.push_back(flag);
    }
    if (fault) {
      error = *fault;
      return std::nullopt;
    }
  }
  // Checked after the loop, so the flags may come in any order.
  if (!line.target) {
    error = "tune needs --target R1,R2,R3,R4, the win rate wanted on each level";
  } else if (line.parameters.empty()) {
    error = "tune needs at least one --param KEY=LOW..HIGH to search";
  } else {
    return line;
  }
  return std::nullopt;
}

// Checks a range against the content's key: both ends are values the key may take (so a whole
// number's ends are whole). The search starts from the value the run would play, the run's own
// change of the key or else the content's, when the range holds it.
std::optional<std::string> CheckKey(const std::vector<TuningKey>& keys,
                                    const TuningOverrides& runChanges, TuneParameter& parameter) {
  for (const double end : {parameter.low, parameter.high}) {
    TuningOverride change{parameter.key, end};
    if (std::optional<std::string> fault = TuningFault(change, keys)) return "--param " + *fault;
  }
  // The dereference counts on the loop above having refused a key the content does not have.
  const TuningKey& key = *FindTuningKey(keys, parameter.key);
  parameter.whole = key.kind == TuningValueKind::kWhole;
  double played = key.shipped;
  // The last change of a key wins. With 12 shipped, 15 set by the run and a range of 10 to 20, the
  // start is 15; with a range of 10 to 14, `start` is left as it was.
  for (const TuningOverride& change : runChanges) {
    if (change.key == parameter.key) played = change.value;
  }
  if (played >= parameter.low && played <= parameter.high) parameter.start = played;
  return std::nullopt;
}

// The run of one candidate: the run's own changes (--set, --override), then the candidate's,
// which win over them.
std::optional<std::string> ApplySetting(const std::vector<TuneParameter>& parameters,
                                        const TuneSetting& setting, RunnerOptions& run) {
  // Values and parameters are matched by position, so `setting` must hold one value for each
  // parameter, in the same order.
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    run.tuning.push_back({parameters[i].key, setting[i]});
  }
  return CheckRunTuning(run.contentRoot, run.tuning);
}

// What a search leaves for Finish. When `error` is set, RunTune stops before Finish, so nothing is
// written.
struct Tuning {
  TuneOutcome outcome;
  std::vector<ChainResult> bestChains;  // for the report
  std::string error;                    // the run failed
};

Tuning Search(const TuneLine& line, const RunnerOptions& run, std::ostream& err) {
  const std::vector<TuneParameter>& parameters = line.parameters;
  // The lambda holds `parameters` by reference; they belong to `line`, which outlives the player.
  CandidatePlayer player(run, [&](const TuneSetting& setting, RunnerOptions& options) {
    return ApplySetting(parameters, setting, options);
  });
  Tuning tuning;
  tuning.outcome.parameters = parameters;
  tuning.outcome.target = *line.target;
  CoordinateSearch search(parameters, *line.target, line.limits);
  const auto onCandidate = [&](const TuneCandidate& candidate, bool best) {
    if (run.progress) PrintCandidateLine(err, candidate, line.limits.candidates, parameters, best);
    // Every reported candidate is listed, but chains and options are kept only for a best one.
    // Each new best replaces them, so at the end they belong to the last candidate reported as
    // best, the one the written report shows.
    tuning.outcome.candidates.push_back(candidate);
    if (!best) return;
    tuning.bestChains = player.LastChains();
    tuning.outcome.bestRun = player.LastOptions();
  };
  tuning.outcome.result =
      search.Run([&](const TuneSetting& setting) { return player.Play(setting); }, onCandidate);
  // Read after search.Run, because the matches are played inside it.
  tuning.error = player.Error();
  return tuning;
}

std::optional<RunnerOptions> ReadRun(TuneLine& line, std::string& error) {
  // The run is always headless and sized by tune's own count, 40 matches per level by default.
  // ReadTuneLine has already refused --headless and the other flags that would size the run
  // differently.
  std::vector<std::string> runArguments = {"--headless", "--per-level",
                                           std::to_string(line.perLevel)};
  runArguments.insert(runArguments.end(), line.runArguments.begin(), line.runArguments.end());
  const CommandLine run = ParseCommandLine(runArguments);
  if (run.error) {
    error = *run.error;
    return std::nullopt;
  }
  RunnerOptions runner = run.runner;
  // The run's own changes are checked before the ranges, because CheckKey takes its starting
  // values from them.
  if (std::optional<std::string> fault = CheckRunTuning(runner.contentRoot, runner.tuning)) {
    error = *fault;
    return std::nullopt;
  }
  const std::optional<std::vector<TuningKey>> keys = ContentTuningKeys(runner.contentRoot, error);
  if (!keys) return std::nullopt;
  // CheckKey fills in `whole` and may set `start` in `line` itself, which is why `line` is not
  // const here; Search reads them later.
  for (TuneParameter& parameter : line.parameters) {
    if (std::optional<std::string> fault = CheckKey(*keys, runner.tuning, parameter)) {
      error = *fault;
      return std::nullopt;
    }
  }
  return runner;
}

// The override file and its figures, written whole or not at all; both are opened before the
// search, so a path that cannot be written is found before a long search rather than after it.
class TuneFiles {
 public:
  explicit TuneFiles(const std::string& overrideFile)
      : overrideName_(overrideFile),
        figuresName_(FiguresFileOf(overrideFile).string()),
        override_(overrideName_),
        figures_(figuresName_) {}

  // Reports the first of the two files that did not open, or nothing when both did.
  std::optional<std::string> Fault() const {
    if (!override_.IsOpen()) return override_.Error();
    if (!figures_.IsOpen()) return figures_.Error();
    return std::nullopt;
  }

  bool Commit(const TuneOutcome& outcome, std::ostream& out, std::ostream& err) {
    // The figures are committed only once the override has been. On failure the message comes from
    // the override if it has an error, and otherwise from the figures.
    if (!override_.Commit(OverrideDocument(outcome).dump(2) + "\n") ||
        !figures_.Commit(FiguresDocument(outcome, overrideName_).dump(2) + "\n")) {
      err << "gunrush tune: error: " << (override_.Error().empty() ? figures_ : override_).Error()
          << "\n";
      return false;
    }
    out << "wrote " << overrideName_ << " (the override) and " << figuresName_
        << " (its figures)\n";
    return true;
  }

 private:
  // Members are initialised in the order they are declared, so the names must stay above the files
  // built from them.
  std::string overrideName_;
  std::string figuresName_;
  PendingFile override_;
  PendingFile figures_;
};

int Finish(const TuneLine& line, const Tuning& tuning, TuneFiles& files, std::ostream& out,
           std::ostream& err) {
  // A signal does not discard the work: the best candidate so far is still printed and written,
  // and the signal only decides the exit status.
  const int signal = StopSignals::Received();
  if (signal != 0) err << "gunrush tune: stopped by " << StopSignals::Name(signal) << "\n";
  // There is no best candidate when the search ended before one was completed.
  if (!tuning.outcome.result.best) {
    err << "gunrush tune: no candidate was played to its end, so nothing was written\n";
    return signal != 0 ? StopSignals::ExitStatus(signal) : 2;
  }
  PrintTuneOutcome(out, tuning.outcome);
  if (!files.Commit(tuning.outcome, out, err)) return 2;
  // The report comes after the commit, so a report that cannot be written leaves the tuned files
  // in place.
  if (!line.reportFile.empty()) {
    const nlohmann::json summary =
        SummaryJson(tuning.bestChains, tuning.outcome.bestRun, RunFigures{}, false);
    const int status = WriteRunReport(summary, line.reportFile, err);
    // After a signal, its own exit status takes precedence over a failed report.
    if (status != 0 && signal == 0) return status;
  }
  return signal != 0 ? StopSignals::ExitStatus(signal) : 0;
}

}  // namespace

int RunTune(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  std::string error;
  std::optional<TuneLine> line = ReadTuneLine(arguments, error);
  std::optional<RunnerOptions> run;
  // A line that could not be read leaves `run` empty too, so one test covers both steps, and
  // `error` holds the reason from whichever failed.
  if (line) run = ReadRun(*line, error);
  if (!run) {
    err << "gunrush tune: error: " << error << "\n";
    return 2;
  }
  TuneFiles files(line->outFile);
  if (const std::optional<std::string> fault = files.Fault()) {
    err << "gunrush tune: error: " << *fault << "\n";
    return 2;
  }
  // One stop for the whole search: a signal cuts the candidate under way and keeps the best.
  const StopSignals stopSignals;
  const Tuning tuning = Search(*line, *run, err);
  // A failed run ends the command without writing, even if earlier candidates were played to their
  // end.
  if (!tuning.error.empty()) {
    err << "gunrush tune: error: " << tuning.error << "\n";
    return 2;
  }
  return Finish(*line, tuning, files, out, err);
}

}  // namespace gunrush::lab
