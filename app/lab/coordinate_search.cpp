/*
 * Tunes a few numbers by moving one at a time towards the lowest squared error between measured
 * and target win rates. Run judges the start, then repeats Sweep at the current step sizes and
 * calls Shrink only after a sweep that found nothing better. Judge records each evaluated setting
 * in judged_, so a setting met again is looked up instead of evaluated, and steps_ holds one step
 * per parameter in the order of parameters_. The TuneResult is passed down by reference, so the
 * best candidate is kept whichever way the search ends.
 */
#include "app/lab/coordinate_search.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace gunrush::lab {

double TuneObjective(const LevelCounts& counts, const TuneTarget& target) {
  double sum = 0.0;
  for (std::size_t level = 0; level < counts.size(); ++level) {
    if (counts[level].matches == 0) continue;
    // The cast avoids integer division: 3 wins in 5 matches give 0.6, which against a target of
    // 0.5 adds 0.01 to the sum.
    const double rate = static_cast<double>(counts[level].wins) / counts[level].matches;
    sum += (rate - target[level]) * (rate - target[level]);
  }
  return sum;
}

CoordinateSearch::CoordinateSearch(std::vector<TuneParameter> parameters, const TuneTarget& target,
                                   const TuneLimits& limits)
    : parameters_(std::move(parameters)), target_(target), limits_(limits) {
  for (const TuneParameter& parameter : parameters_) {
    // A quarter of the range: the first sweep looks at the quartiles around the middle.
    const double quarter = (parameter.high - parameter.low) / 4.0;
    // A whole step must not round to 0, or the parameter could never move: a range of 1 gives
    // 0.25, raised to 1, while a range of 10 gives 2.5, rounded to 3.
    steps_.push_back(parameter.whole ? std::max(1.0, std::round(quarter)) : quarter);
  }
}

double CoordinateSearch::Snapped(std::size_t index, double value) const {
  const TuneParameter& parameter = parameters_[index];
  if (parameter.whole) {
    value = std::round(value);
  } else {
    // Sums of steps gather round-off (1.2 + 0.35 is 1.5499999999999998); a value rounded to a
    // ten-thousandth of the range reads as written in an override file, and stays far finer than
    // the smallest step. Dividing by an exact power of ten gives the double nearest the decimal.
    const int decimals = std::clamp(
        4 - static_cast<int>(std::floor(std::log10(parameter.high - parameter.low))), 0, 15);
    // A range of 0.5 gives 5 decimals and a range of 10 gives 3.
    const double scale = std::pow(10.0, decimals);
    value = std::round(value * scale) / scale;
  }
  // Rounding can carry a value just past an end of the range, so the clamp comes last.
  return std::clamp(value, parameter.low, parameter.high);
}

TuneSetting CoordinateSearch::Start() const {
  TuneSetting start;
  for (std::size_t i = 0; i < parameters_.size(); ++i) {
    const TuneParameter& parameter = parameters_[i];
    // Snapping also pulls a start outside the range back to its edge.
    start.push_back(Snapped(i, parameter.start.value_or((parameter.low + parameter.high) / 2.0)));
  }
  return start;
}

std::optional<double> CoordinateSearch::Judge(const TuneSetting& setting,
                                              const TuneEvaluator& evaluate,
                                              const TuneCandidateSink& onCandidate,
                                              TuneResult& result) {
  for (const TuneCandidate& seen : judged_) {
    // Exact comparison of doubles works because settings are snapped before they get here. A
    // repeat uses no budget and is not reported to the sink.
    if (seen.setting == setting) return seen.objective;
  }
  const std::optional<LevelCounts> counts = evaluate(setting);
  if (!counts) {
    result.stopped = true;
    return std::nullopt;
  }
  TuneCandidate candidate;
  candidate.number = static_cast<int>(judged_.size()) + 1;
  candidate.setting = setting;
  candidate.counts = *counts;
  candidate.objective = TuneObjective(*counts, target_);
  // Ties keep the earlier candidate, so the search moves only for a real improvement.
  const bool best = !result.best || candidate.objective < result.best->objective;
  if (best) result.best = candidate;
  result.judged = candidate.number;
  judged_.push_back(candidate);
  if (onCandidate) onCandidate(candidate, best);
  return candidate.objective;
}

bool CoordinateSearch::Sweep(TuneSetting& current, double& currentObjective, bool& improved,
                             const TuneEvaluator& evaluate, const TuneCandidateSink& onCandidate,
                             TuneResult& result) {
  for (std::size_t i = 0; i < parameters_.size(); ++i) {
    for (const double direction : {1.0, -1.0}) {
      TuneSetting trial = current;
      trial[i] = Snapped(i, current[i] + direction * steps_[i]);
      // At the edge of a range the clamp undoes the step, which leaves nothing new to judge.
      if (trial[i] == current[i]) continue;
      const bool fresh = std::none_of(judged_.begin(), judged_.end(),
                                      [&](const auto& seen) { return seen.setting == trial; });
      // Only a fresh setting needs budget; a known one can still be compared once the budget is
      // used up.
      if (fresh && result.judged >= limits_.candidates) return false;
      const std::optional<double> objective = Judge(trial, evaluate, onCandidate, result);
      if (!objective) return false;
      if (*objective < currentObjective) {
        current = std::move(trial);
        currentObjective = *objective;
        improved = true;
        // After an improvement the opposite direction is skipped, and the next parameter steps
        // from the new position.
        break;
      }
    }
  }
  return true;
}

bool CoordinateSearch::Shrink() {
  bool shrunk = false;
  for (std::size_t i = 0; i < parameters_.size(); ++i) {
    const TuneParameter& parameter = parameters_[i];
    const double smallest =
        parameter.whole ? 1.0 : (parameter.high - parameter.low) * limits_.resolution;
    if (steps_[i] <= smallest) continue;
    // A whole step of 3 goes to 2 and then 1; other steps fall from a quarter of the range to 1/64
    // in four halvings at the default resolution.
    const double half = parameter.whole ? std::round(steps_[i] / 2.0) : steps_[i] / 2.0;
    steps_[i] = std::max(half, smallest);
    shrunk = true;
  }
  return shrunk;
}

TuneResult CoordinateSearch::Run(const TuneEvaluator& evaluate,
                                 const TuneCandidateSink& onCandidate) {
  TuneResult result;
  if (limits_.candidates < 1) return result;
  TuneSetting current = Start();
  std::optional<double> currentObjective = Judge(current, evaluate, onCandidate, result);
  if (!currentObjective) return result;
  while (true) {
    bool improved = false;
    if (!Sweep(current, *currentObjective, improved, evaluate, onCandidate, result)) break;
    // Shrink runs only when the sweep improved nothing, so a step size is kept for as long as it
    // still pays.
    if (!improved && !Shrink()) {
      result.converged = true;
      break;
    }
  }
  return result;
}

}  // namespace gunrush::lab
