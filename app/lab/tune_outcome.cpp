/*
 * Turns the outcome of a tune into what the user gets: the JSON of the override file, the JSON of
 * the figures file, the progress lines and the closing summary. The functions build values or
 * write to a stream handed to them, and none opens a file. Settings are matched to parameters by
 * position and win counts to targets by level index, so those sequences must stay parallel. The
 * figures document and the summary both read the best candidate and get its rates and intervals
 * from EstimateProportion, so the two agree.
 */
#include "app/lab/tune_outcome.h"

#include <nlohmann/json.hpp>
#include <ostream>

#include "app/lab/confidence.h"
#include "app/lab/text_format.h"

namespace gunrush::lab {
namespace {

// A level without matches rates 0 instead of dividing by zero. The cast makes the division a
// floating-point one: 3 wins in 4 matches give 0.75.
double RateOf(const LevelCount& level) {
  return level.matches > 0 ? static_cast<double>(level.wins) / level.matches : 0.0;
}

nlohmann::json RatesJson(const LevelCounts& counts) {
  nlohmann::json rates = nlohmann::json::array();
  for (const LevelCount& level : counts) rates.push_back(RateOf(level));
  return rates;
}

// The target is indexed by the level of the count without a check, so it needs an entry for each
// level counted. Levels are written from 1: counts[0] becomes "level": 1.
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

nlohmann::json SettingJson(const std::vector<TuneParameter>& parameters,
                           const TuneSetting& setting) {
  // Starting from an object rather than a null value makes an empty parameter list come out as {}.
  nlohmann::json set = nlohmann::json::object();
  for (std::size_t i = 0; i < parameters.size(); ++i) set[parameters[i].key] = setting[i];
  return set;
}

// The stop is tested first, so a stopped search is reported as stopped whatever its converged flag
// says.
const char* EndText(const TuneResult& result) {
  if (result.stopped) return "stopped before the search ended";
  if (result.converged) return "converged";
  return "the budget of candidates reached";
}

}  // namespace

std::filesystem::path FiguresFileOf(const std::filesystem::path& overrideFile) {
  std::filesystem::path figures = overrideFile;
  // Only a ".json" ending is cut, so other dots in the name survive: "best.v2" gives
  // "best.v2.tune.json". The result is longer than the input in both cases, so it can't name the
  // override file itself.
  if (figures.extension() == ".json") figures.replace_extension();
  figures += ".tune.json";
  return figures;
}

// Reads the changes of the best run, not the candidate's setting, because the setting holds the
// tuned numbers alone and would lose the run's other changes.
nlohmann::json OverrideDocument(const TuneOutcome& outcome) {
  nlohmann::json document = nlohmann::json::object();
  for (const TuningOverride& change : LastChangeOfEachKey(outcome.bestRun.tuning)) {
    document[change.key] = change.value;
  }
  return document;
}

nlohmann::json FiguresDocument(const TuneOutcome& outcome, const std::string& overrideFile) {
  // Requires a best candidate: the dereference has no check, so callers must not come here with
  // result.best unset.
  const TuneCandidate& best = *outcome.result.best;
  nlohmann::json ranges = nlohmann::json::object();
  for (const TuneParameter& parameter : outcome.parameters) {
    ranges[parameter.key] = {parameter.low, parameter.high};
  }
  nlohmann::json candidates = nlohmann::json::array();
  for (const TuneCandidate& candidate : outcome.candidates) {
    // Candidates are listed with plain rates; the win counts and intervals are written for the
    // best one alone, under "levels".
    candidates.push_back({{"number", candidate.number},
                          {"set", SettingJson(outcome.parameters, candidate.setting)},
                          {"winRates", RatesJson(candidate.counts)},
                          {"objective", candidate.objective}});
  }
  return {{"override", overrideFile},
          {"set", SettingJson(outcome.parameters, best.setting)},
          {"target", outcome.target},
          {"levels", LevelsJson(best, outcome.target)},
          {"objective", best.objective},
          {"bestCandidate", best.number},
          {"end", EndText(outcome.result)},
          {"ranges", ranges},
          {"matchesPerLevel", outcome.bestRun.perLevel},
          {"seed", outcome.bestRun.seed},
          {"skill", SkillName(outcome.bestRun.skill)},
          {"candidates", candidates}};
}

std::string SettingText(const std::vector<TuneParameter>& parameters, const TuneSetting& setting) {
  std::string text;
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    text += (i == 0 ? "" : " ") + parameters[i].key + "=" + TuningNumberText(setting[i]);
  }
  return text;
}

// The caller decides whether the candidate is the best so far. The flush makes the line appear as
// soon as the candidate is judged, even when the stream is buffered.
void PrintCandidateLine(std::ostream& err, const TuneCandidate& candidate, int budget,
                        const std::vector<TuneParameter>& parameters, bool best) {
  err << "gunrush tune: candidate " << candidate.number << "/" << budget << ": "
      << SettingText(parameters, candidate.setting) << " | win rates";
  for (const LevelCount& level : candidate.counts) err << " " << Formatted("%.3f", RateOf(level));
  err << " | objective " << Formatted("%.5f", candidate.objective) << (best ? " (best so far)" : "")
      << "\n"
      << std::flush;
}

void PrintTuneOutcome(std::ostream& out, const TuneOutcome& outcome) {
  const TuneCandidate& best = *outcome.result.best;
  out << "tune: " << outcome.result.judged << " candidates, " << EndText(outcome.result)
      << "\nbest: " << SettingText(outcome.parameters, best.setting) << " (candidate "
      << best.number << ")\nlevel  target  won/played  win rate  95% interval\n";
  for (std::size_t level = 0; level < best.counts.size(); ++level) {
    const ProportionEstimate rate =
        EstimateProportion(best.counts[level].wins, best.counts[level].matches);
    // The wins are padded to five characters, which keeps the columns after them in line for
    // counts of up to 99999.
    out << "  " << level + 1 << "    " << Formatted("%.3f", outcome.target[level]) << "   "
        << Formatted("%5.0f", rate.successes) << "/" << rate.trials << "   "
        << Formatted("%.3f", rate.rate) << "     " << Formatted("%.3f", rate.interval.low) << " to "
        << Formatted("%.3f", rate.interval.high) << "\n";
  }
  out << "objective " << Formatted("%.5f", best.objective)
      << " (the sum over the levels of the squared difference from the target)\n";
}

}  // namespace gunrush::lab
