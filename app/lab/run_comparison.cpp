/*
 * Compares two runs level by level and prints the result as text. CompareRuns tallies both runs,
 * estimates win rate, match time and kills for each level, and takes their differences;
 * PrintComparison lays those out, one line per measure. The small formatters above them share the
 * handling of unknown intervals, so such an interval reads the same in each column.
 */
#include "app/lab/run_comparison.h"

#include <cmath>
#include <iomanip>
#include <ostream>
#include <set>
#include <string>

#include "app/lab/text_format.h"

namespace gunrush::lab {
namespace {

// An unknown interval prints as [n/a], so its ends are not shown as if they meant something.
std::string Bounds(const char* pattern, const Interval& interval) {
  if (!interval.known) return "[n/a]";
  return "[" + Formatted(pattern, interval.low) + ", " + Formatted(pattern, interval.high) + "]";
}

// Rates are held as shares from 0 to 1 and printed as percentages: 30 wins in 40 matches at rate
// 0.75 starts "75.0%" and ends "(30/40)".
std::string Rate(const ProportionEstimate& estimate) {
  return Formatted("%.1f%%", 100.0 * estimate.rate) + " " +
         Bounds("%.1f", {100.0 * estimate.interval.low, 100.0 * estimate.interval.high}) + " (" +
         std::to_string(estimate.successes) + "/" + std::to_string(estimate.trials) + ")";
}

// A level that only the other run played has a count of 0 and gets words instead of a mean.
std::string Mean(const MeanEstimate& estimate, const char* unit) {
  if (estimate.count == 0) return "no matches";
  return Formatted("%.1f", estimate.mean) + unit + " " + Bounds("%.1f", estimate.interval);
}

// `scale` converts the value and both ends of its interval alike: a difference of 0.05 with scale
// 100 and "%+.1f" prints "+5.0 points". Significance is taken from the difference itself, not
// judged again from the rounded figures.
std::string Verdict(const Difference& difference, const char* pattern, double scale,
                    const char* unit) {
  const Interval scaled{difference.interval.low * scale, difference.interval.high * scale,
                        difference.interval.known};
  return Formatted(pattern, difference.value * scale) + unit + " " + Bounds(pattern, scaled) +
         (difference.significant ? "  significant" : "  not significant");
}

// setw lasts for one output only, so it is repeated before each column. It sets a least width:
// longer text pushes the rest of the line right and is not cut.
void PrintLine(std::ostream& out, const char* name, const std::string& a, const std::string& b,
               const std::string& verdict) {
  out << "  " << std::left << std::setw(16) << name << "A " << std::setw(30) << a << "B "
      << std::setw(30) << b << "B-A " << verdict << "\n";
}

}  // namespace

std::vector<LevelComparison> CompareRuns(const LabRun& a, const LabRun& b) {
  const std::map<int, LevelTally> levelsA = TallyByLevel(a);
  const std::map<int, LevelTally> levelsB = TallyByLevel(b);
  // The set merges the levels and keeps them ordered: A with 1 and 2 and B with 2 and 3 give 1, 2,
  // 3.
  std::set<int> levels;
  for (const auto& [level, tally] : levelsA) levels.insert(level);
  for (const auto& [level, tally] : levelsB) levels.insert(level);
  // Stands in for a level one run did not play, so the estimators get zero matches and empty
  // samples and need no separate branch here.
  const LevelTally none;
  const auto find = [&none](const std::map<int, LevelTally>& tallies, int level) {
    const auto found = tallies.find(level);
    return found != tallies.end() ? found->second : none;
  };
  std::vector<LevelComparison> comparisons;
  for (const int level : levels) {
    const LevelTally tallyA = find(levelsA, level);
    const LevelTally tallyB = find(levelsB, level);
    LevelComparison comparison;
    comparison.level = level;
    comparison.winsA = EstimateProportion(tallyA.wins, tallyA.matches);
    comparison.winsB = EstimateProportion(tallyB.wins, tallyB.matches);
    // A goes first here and in the two mean differences below; the printed "B-A" depends on that
    // order.
    comparison.wins = ProportionDifference(comparison.winsA, comparison.winsB);
    comparison.secondsA = EstimateMean(tallyA.seconds);
    comparison.secondsB = EstimateMean(tallyB.seconds);
    comparison.seconds = MeanDifference(comparison.secondsA, comparison.secondsB);
    comparison.killsA = EstimateMean(tallyA.kills);
    comparison.killsB = EstimateMean(tallyB.kills);
    comparison.kills = MeanDifference(comparison.killsA, comparison.killsB);
    comparisons.push_back(comparison);
  }
  return comparisons;
}

// The skill is named only for autopilot runs, as in "a.json: 160 matches, seed 7, skill average";
// other inputs read like "idle player".
std::string DescribeRun(const LabRun& run) {
  std::string text = (run.label.empty() ? "" : run.label + ": ") +
                     std::to_string(run.matches.size()) + " matches, seed " +
                     std::to_string(run.seed) + ", " +
                     (run.input == "autopilot" ? "skill " + run.skill : run.input + " player");
  if (!run.content.empty()) text += ", content " + run.content;
  for (const std::string& change : run.changes) text += ", " + change;
  return text;
}

void PrintComparison(std::ostream& out, const LabRun& a, const LabRun& b,
                     const std::vector<LevelComparison>& levels) {
  out << "gunrush compare (95% intervals; B-A significant when its interval leaves out 0)\n"
      << "  A: " << DescribeRun(a) << "\n  B: " << DescribeRun(b) << "\n";
  int significant = 0;
  for (const LevelComparison& level : levels) {
    out << "level " << level.level << "\n";
    PrintLine(out, "win rate", Rate(level.winsA), Rate(level.winsB),
              Verdict(level.wins, "%+.1f", 100.0, " points"));
    PrintLine(out, "match time", Mean(level.secondsA, " s"), Mean(level.secondsB, " s"),
              Verdict(level.seconds, "%+.1f", 1.0, " s"));
    PrintLine(out, "kills per match", Mean(level.killsA, ""), Mean(level.killsB, ""),
              Verdict(level.kills, "%+.2f", 1.0, ""));
    // Each level adds up to 3 here, one per printed line. A new measure must be added to this sum
    // and to the factor 3 in the total below.
    significant += (level.wins.significant ? 1 : 0) + (level.seconds.significant ? 1 : 0) +
                   (level.kills.significant ? 1 : 0);
  }
  out << significant << " of " << 3 * levels.size() << " differences significant\n";
  for (const LabRun* run : {&a, &b}) {
    for (const std::string& warning : run->warnings) {
      // The run's address tells which letter the warning belongs to.
      out << "warning (" << (run == &a ? "A" : "B") << "): " << warning << "\n";
    }
  }
}

}  // namespace gunrush::lab
