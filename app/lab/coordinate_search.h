#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace gunrush::lab {

// The search behind `gunrush tune`: it looks for the setting of a few numbers whose per-level
// win rates come closest to a target. Every candidate is judged by an evaluator, which for the
// game plays the same seeded matches for each candidate: the draw of which matches are played
// is the same for all, and the same candidate always gets the same counts, so the objective is a
// fixed (if bumpy: a changed number still sends a match down another course) function the search
// can follow without chasing noise.
//
// The search is a compass search along one coordinate at a time: from the start it tries each
// number a step up and a step down, moves to the first that is closer to the target, and halves
// every step once a whole sweep finds nothing closer. It needs no gradient, takes no random
// draws (the same evaluator gives the same path), never leaves the ranges, and stops when the
// steps have shrunk below the resolution, at the budget of candidates, or when the evaluator
// cannot judge one (a run stopped by a signal), keeping the best candidate so far.

inline constexpr int kTuneLevels = 4;

struct TuneParameter {
  std::string key;
  double low = 0.0;
  double high = 0.0;
  bool whole = false;  // only whole numbers: values are rounded and steps are at least 1
  // Where the search begins (the game's own value, say); the middle of the range when unset.
  std::optional<double> start = std::nullopt;
};

struct LevelCount {
  int wins = 0;
  int matches = 0;
};

using LevelCounts = std::array<LevelCount, kTuneLevels>;  // levels 1 to 4
using TuneTarget = std::array<double, kTuneLevels>;       // a win rate per level, 0 to 1
using TuneSetting = std::vector<double>;                  // a value per parameter, in order

struct TuneCandidate {
  int number = 0;  // from 1, in the order the candidates were judged
  TuneSetting setting;
  LevelCounts counts;
  double objective = 0.0;
};

// Nullopt when the candidate could not be judged to its end; the search then stops.
using TuneEvaluator = std::function<std::optional<LevelCounts>(const TuneSetting& setting)>;
// Sees each judged candidate as soon as it is judged; `best` when it is the closest so far.
using TuneCandidateSink = std::function<void(const TuneCandidate& candidate, bool best)>;

struct TuneLimits {
  int candidates = 40;  // the most candidates judged
  // A number's step stops shrinking below this fraction of its range (whole numbers at 1).
  double resolution = 1.0 / 64.0;
};

struct TuneResult {
  std::optional<TuneCandidate> best;  // none when not even the start could be judged
  int judged = 0;
  bool stopped = false;    // the evaluator could not judge a candidate
  bool converged = false;  // every step shrank to its resolution with nothing closer
};

// The sum over the levels of the squared difference between the measured win rate and the
// target; a level without matches adds nothing.
double TuneObjective(const LevelCounts& counts, const TuneTarget& target);

class CoordinateSearch {
 public:
  // Needs at least one parameter, each with low < high (whole ones holding a whole number).
  CoordinateSearch(std::vector<TuneParameter> parameters, const TuneTarget& target,
                   const TuneLimits& limits);

  TuneResult Run(const TuneEvaluator& evaluate, const TuneCandidateSink& onCandidate);

 private:
  // `value` rounded (to a whole number, or to a ten-thousandth of the range), and held inside the
  // range.
  double Snapped(std::size_t index, double value) const;
  TuneSetting Start() const;
  // Judges `setting` unless it was judged before (a whole number's rounding or the edge of a
  // range gives the same point again); nullopt when the evaluator stopped.
  std::optional<double> Judge(const TuneSetting& setting, const TuneEvaluator& evaluate,
                              const TuneCandidateSink& onCandidate, TuneResult& result);
  // One sweep over the coordinates from `current`, moving on each improvement; false when the
  // search must end (budget reached or evaluator stopped).
  bool Sweep(TuneSetting& current, double& currentObjective, bool& improved,
             const TuneEvaluator& evaluate, const TuneCandidateSink& onCandidate,
             TuneResult& result);
  // Halves the steps; false when every one is already at its smallest.
  bool Shrink();

  std::vector<TuneParameter> parameters_;
  TuneTarget target_;
  TuneLimits limits_;
  std::vector<double> steps_;
  std::vector<TuneCandidate> judged_;
};

}  // namespace gunrush::lab
