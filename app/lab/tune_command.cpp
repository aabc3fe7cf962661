#include "app/lab/tune_command.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <sstream>

#include "app/command_line.h"
#include "app/lab/candidate_player.h"
#include "app/lab/confidence.h"
#include "app/lab/coordinate_search.h"
#include "app/lab/lab_report.h"
#include "app/lab/text_format.h"
#include "app/number_text.h"
#include "app/pending_file.h"
#include "app/run_summary.h"
#include "app/stop_signals.h"

namespace gunrush::lab {
namespace {

constexpr int kDefaultPerLevel = 40;
constexpr int kMostCandidates = 10000;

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
    if (last != (comma == std::string::npos)) return std::nullopt;
    const std::string_view piece =
        std::string_view(text).substr(begin, last ? std::string::npos : comma - begin);
    double rate = 0.0;
    if (ReadDecimalNumber(piece, rate) != NumberText::kRead || rate < 0.0 || rate > 1.0) {
      return std::nullopt;
    }
    target[level] = rate;
    begin = comma + 1;
  }
  return target;
}

// "KEY=LOW..HIGH" with LOW below HIGH, each in decimal notation.
std::optional<TuneParameter> ReadParameter(const std::string& text) {
  const std::size_t equals = text.find('=');
  const std::size_t dots = text.find("..", equals == std::string::npos ? 0 : equals);
  if (equals == 0 || equals == std::string::npos || dots == std::string::npos) return std::nullopt;
  TuneParameter parameter;
  parameter.key = text.substr(0, equals);
  const std::string_view view(text);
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
    error = ReadWholeOption(flag, text, 1, 1000000, line.perLevel);
  }
  return true;
}

std::optional<TuneLine> ReadTuneLine(const std::vector<std::string>& arguments,
                                     std::string& error) {
  TuneLine line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::optional<std::string> fault;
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
      line.runArguments.push_back(flag);
    }
    if (fault) {
      error = *fault;
      return std::nullopt;
    }
  }
  if (!line.target) {
    error = "tune needs --target R1,R2,R3,R4, the win rate wanted on each level";
  } else if (line.parameters.empty()) {
    error = "tune needs at least one --param KEY=LOW..HIGH to search";
  } else {
    return line;
  }
  return std::nullopt;
}

// What tune needs of the content's overrides. Until a run can change the content's numbers,
// no key can be tuned.
std::optional<std::string> CheckKey(const RunnerOptions& /*run*/, TuneParameter& parameter) {
  return "--param " + parameter.key + ": this build cannot change the game's numbers yet";
}

std::optional<std::string> ApplySetting(const std::vector<TuneParameter>& /*parameters*/,
                                        const TuneSetting& /*setting*/, RunnerOptions& /*run*/) {
  return "this build cannot change the game's numbers yet";
}

nlohmann::json SettingJson(const std::vector<TuneParameter>& parameters,
                           const TuneSetting& setting) {
  nlohmann::json set = nlohmann::json::object();
  for (std::size_t i = 0; i < parameters.size(); ++i) set[parameters[i].key] = setting[i];
  return set;
}

std::string SettingText(const std::vector<TuneParameter>& parameters, const TuneSetting& setting) {
  std::string text;
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    text += (i == 0 ? "" : " ") + parameters[i].key + "=" + Formatted("%g", setting[i]);
  }
  return text;
}

void PrintCandidate(std::ostream& err, const TuneCandidate& candidate, int budget,
                    const std::vector<TuneParameter>& parameters, bool best) {
  err << "gunrush tune: candidate " << candidate.number << "/" << budget << ": "
      << SettingText(parameters, candidate.setting) << " | win rates";
  for (const LevelCount& level : candidate.counts) {
    err << " " << Formatted("%.3f", level.matches > 0 ? 1.0 * level.wins / level.matches : 0.0);
  }
  err << " | objective " << Formatted("%.5f", candidate.objective) << (best ? " (best so far)" : "")
      << "\n";
}

// The measured rates of the best candidate beside the target, each with its 95% interval.
nlohmann::json LevelsJson(const TuneCandidate& best, const TuneTarget& target) {
  nlohmann::json levels = nlohmann::json::array();
  for (std::size_t level = 0; level < best.counts.size(); ++level) {
    const ProportionEstimate rate =
        EstimateProportion(best.counts[level].wins, best.counts[level].matches);
    levels.push_back({{"level", level + 1},
                      {"target", target[level]},
                      {"wins", rate.successes},
                      {"matches", rate.trials},
                      {"winRate", rate.rate},
                      {"interval95", {rate.interval.low, rate.interval.high}}});
  }
  return levels;
}

nlohmann::json TuneDocument(const TuneLine& line, const RunnerOptions& run,
                            const TuneResult& result) {
  nlohmann::json ranges = nlohmann::json::object();
  for (const TuneParameter& parameter : line.parameters) {
    ranges[parameter.key] = {parameter.low, parameter.high};
  }
  const TuneCandidate& best = *result.best;
  return {{"set", SettingJson(line.parameters, best.setting)},
          {"tune",
           {{"target", *line.target},
            {"levels", LevelsJson(best, *line.target)},
            {"objective", best.objective},
            {"ranges", ranges},
            {"candidates", result.judged},
            {"converged", result.converged},
            {"stopped", result.stopped},
            {"matchesPerLevel", line.perLevel},
            {"seed", run.seed},
            {"skill", SkillName(run.skill)}}}};
}

void PrintTuneSummary(std::ostream& out, const TuneLine& line, const TuneResult& result) {
  const TuneCandidate& best = *result.best;
  out << "tune: " << result.judged << " candidates, "
      << (result.stopped     ? "stopped early"
          : result.converged ? "converged"
                             : "the budget of candidates reached")
      << "\nbest: " << SettingText(line.parameters, best.setting) << " (candidate " << best.number
      << ")\nlevel  target  won/played  win rate  95% interval\n";
  for (std::size_t level = 0; level < best.counts.size(); ++level) {
    const ProportionEstimate rate =
        EstimateProportion(best.counts[level].wins, best.counts[level].matches);
    out << "  " << level + 1 << "    " << Formatted("%.3f", (*line.target)[level]) << "   "
        << Formatted("%5.0f", rate.successes) << "/" << rate.trials << "   "
        << Formatted("%.3f", rate.rate) << "     " << Formatted("%.3f", rate.interval.low) << "-"
        << Formatted("%.3f", rate.interval.high) << "\n";
  }
  out << "objective " << Formatted("%.5f", best.objective)
      << " (the sum of the squared differences from the target)\n";
}

struct Tuning {
  TuneResult result;
  std::vector<ChainResult> bestChains;
  RunnerOptions bestOptions;
  std::string error;  // the run failed
};

Tuning Search(const TuneLine& line, const RunnerOptions& run, std::ostream& err) {
  const std::vector<TuneParameter>& parameters = line.parameters;
  CandidatePlayer player(run, [&](const TuneSetting& setting, RunnerOptions& options) {
    return ApplySetting(parameters, setting, options);
  });
  Tuning tuning;
  CoordinateSearch search(parameters, *line.target, line.limits);
  tuning.result =
      search.Run([&](const TuneSetting& setting) { return player.Play(setting); },
                 [&](const TuneCandidate& candidate, bool best) {
                   if (run.progress)
                     PrintCandidate(err, candidate, line.limits.candidates, parameters, best);
                   if (!best) return;
                   tuning.bestChains = player.LastChains();
                   tuning.bestOptions = player.LastOptions();
                 });
  tuning.error = player.Error();
  return tuning;
}

std::optional<RunnerOptions> ReadRun(TuneLine& line, std::string& error) {
  std::vector<std::string> runArguments = {"--headless", "--per-level",
                                           std::to_string(line.perLevel)};
  runArguments.insert(runArguments.end(), line.runArguments.begin(), line.runArguments.end());
  const CommandLine run = ParseCommandLine(runArguments);
  if (run.error) {
    error = *run.error;
    return std::nullopt;
  }
  for (TuneParameter& parameter : line.parameters) {
    if (const std::optional<std::string> fault = CheckKey(run.runner, parameter)) {
      error = *fault;
      return std::nullopt;
    }
  }
  return run.runner;
}

int Finish(const TuneLine& line, const RunnerOptions& run, const Tuning& tuning, PendingFile& file,
           std::ostream& out, std::ostream& err) {
  const int signal = StopSignals::Received();
  if (signal != 0) err << "gunrush tune: stopped by " << StopSignals::Name(signal) << "\n";
  if (!tuning.result.best) {
    err << "gunrush tune: no candidate was played to its end, so nothing was written\n";
    return signal != 0 ? StopSignals::ExitStatus(signal) : 2;
  }
  PrintTuneSummary(out, line, tuning.result);
  if (!file.Commit(TuneDocument(line, run, tuning.result).dump(2) + "\n")) {
    err << "gunrush tune: error: " << file.Error() << "\n";
    return 2;
  }
  out << "wrote " << line.outFile << "\n";
  if (!line.reportFile.empty()) {
    const nlohmann::json summary =
        SummaryJson(tuning.bestChains, tuning.bestOptions, RunFigures{}, false);
    const int status = WriteRunReport(summary, line.reportFile, err);
    if (status != 0 && signal == 0) return status;
  }
  return signal != 0 ? StopSignals::ExitStatus(signal) : 0;
}

}  // namespace

int RunTune(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  std::string error;
  std::optional<TuneLine> line = ReadTuneLine(arguments, error);
  std::optional<RunnerOptions> run;
  if (line) run = ReadRun(*line, error);
  if (!run) {
    err << "gunrush tune: error: " << error << "\n";
    return 2;
  }
  // Before the first candidate, so a path that cannot be written is found before a long search.
  PendingFile file(line->outFile);
  if (!file.IsOpen()) {
    err << "gunrush tune: error: " << file.Error() << "\n";
    return 2;
  }
  // One stop for the whole search: a signal cuts the candidate under way and keeps the best.
  const StopSignals stopSignals;
  const Tuning tuning = Search(*line, *run, err);
  if (!tuning.error.empty()) {
    err << "gunrush tune: error: " << tuning.error << "\n";
    return 2;
  }
  return Finish(*line, *run, tuning, file, out, err);
}

}  // namespace gunrush::lab
