/*
 * Turns one or more lab runs into a single HTML page of tables and SVG charts and writes it to a
 * file. The ReportBuilder constructor tallies each run by level and then fixes what the runs must
 * share to be comparable: the list of levels, the histogram bins and the height of the tallest
 * bar. Page then puts the text together, with Section drawing the same chart once per run, and
 * adds the difference chart when there are exactly two runs. The two Write functions at the end
 * set the run labels, build the page and return 0 on success or 2 after printing an error.
 */
#include "app/lab/lab_report.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>

#include "app/lab/confidence.h"
#include "app/lab/run_comparison.h"
#include "app/lab/svg_canvas.h"
#include "app/lab/text_format.h"

namespace gunrush::lab {
namespace {

using Anchor = SvgCanvas::Anchor;

constexpr const char* kInk = "#1f2933";
constexpr const char* kMuted = "#6b7785";
constexpr const char* kGrid = "#e4e8ed";
constexpr const char* kAccent = "#c2410c";
// Indexed together with kOutcomeNames in the order won, lost, timed out; the counts array in
// OutcomeChart has to keep the same order.
constexpr const char* kOutcomeColours[] = {"#2f9e5d", "#d2475a", "#9aa3ad"};
constexpr const char* kOutcomeNames[] = {"won", "lost", "timed out"};
// Indexed by level from 0 to 5. CompositionChart checks the range before it reads a name, because
// a tally may hold other levels.
constexpr const char* kGunNames[] = {"shotgun",         "submachine gun", "carabine",
                                     "automatic rifle", "flame thrower",  "rocket gun"};
// Light to dark, so the further along the gun ladder the darker the segment.
constexpr const char* kGunColours[] = {"#d6e4f5", "#a9c8ea", "#74a6db",
                                       "#4583c7", "#2563a6", "#12427a"};
constexpr const char* kBotColours[] = {"#fde7cc", "#f8c58e", "#f09f55",
                                       "#d9772e", "#a9531b", "#6e3411"};
// The width in which the charts drawn once per run are laid out; DifferenceChart spans the page
// and uses its own, larger width.
constexpr double kChartWidth = 540.0;

std::string Percent(double share) { return Formatted("%.0f%%", 100.0 * share); }

// The smallest of 1, 2, 5, 10, 20, 50... that is at least `value`.
double NiceStep(double value) {
  // The factors 2, 2.5 and 2 lead from 1 to 2, 5 and 10, then start again from there. A value of 6
  // passes 2 and 5 and stops at 10; a value of 1 or less gives 1.
  double step = 1.0;
  while (step < value) {
    for (const double factor : {2.0, 2.5, 2.0}) {
      step *= factor;
      if (step >= value) break;
    }
  }
  return step;
}

// Picks which per-match values of a tally a histogram shows, and serves as half of the key of
// tallestShare_.
enum class Measure { kSeconds, kKills };
enum class Composition { kGuns, kBotLevels };

// Bin b runs from b * width up to, but not including, (b + 1) * width. The count must stay at
// least 1, since Shares clamps to count - 1 and the constructor takes the largest element of the
// result.
struct Binning {
  double width = 1.0;
  int count = 1;
};

// Returns a reference into the tally, so the tally must outlive its use; the callers pass tallies
// held by a view or the static empty one.
const std::vector<double>& ValuesOf(const LevelTally& tally, Measure measure) {
  return measure == Measure::kSeconds ? tally.seconds : tally.kills;
}

// The share of the values in each bin; values past the last edge go into the last bin.
std::vector<double> Shares(const std::vector<double>& values, const Binning& binning) {
  std::vector<double> shares(static_cast<std::size_t>(binning.count), 0.0);
  // A level without matches gives a flat row of zeros and never reaches the division by the number
  // of values.
  if (values.empty()) return shares;
  for (const double value : values) {
    // With a width of 5 and 4 bins, a value of 12 goes into bin 2, while 27 would be bin 5 and is
    // held at the last one, bin 3.
    const int bin = std::clamp(static_cast<int>(value / binning.width), 0, binning.count - 1);
    shares[static_cast<std::size_t>(bin)] += 1.0 / static_cast<double>(values.size());
  }
  return shares;
}

// One run together with its tallies by level. The run is not owned: the pointer leads into the
// vector given to ReportBuilder, which must stay alive and unchanged while the view is used.
struct RunView {
  const LabRun* run = nullptr;
  std::map<int, LevelTally> tallies;

  const LevelTally& Level(int level) const {
    // levels_ covers the levels of all runs, so a run may be asked for one it never played. The
    // static empty tally lets this return a reference in that case too, and the charts then show
    // the level as not played.
    static const LevelTally kNone;
    const auto found = tallies.find(level);
    return found != tallies.end() ? found->second : kNone;
  }
};

// Computes the shared layout once in its constructor; the const methods after that only read it
// and return pieces of HTML or SVG as strings.
class ReportBuilder {
 public:
  explicit ReportBuilder(const std::vector<LabRun>& runs);
  std::string Page() const;

 private:
  std::string RunHeader(const RunView& view) const;
  std::string SummaryTable(const RunView& view) const;
  std::string OutcomeChart(const RunView& view) const;
  std::string HistogramChart(const RunView& view, Measure measure) const;
  std::string CompositionChart(const RunView& view, Composition composition) const;
  std::string DifferenceChart() const;
  std::string Section(const std::string& title, const std::string& note,
                      const std::function<std::string(const RunView&)>& chart) const;
  // Both runs of a comparison get the same bins, so bars at the same place stand for the same
  // range of values.
  const Binning& BinningOf(Measure measure) const {
    return measure == Measure::kSeconds ? secondsBins_ : killBins_;
  }

  // In the order the runs were given; DifferenceChart relies on A being first and B second.
  std::vector<RunView> views_;
  std::vector<int> levels_;  // every level any run played, so all runs share one layout
  Binning secondsBins_;
  Binning killBins_;
  // The tallest bar of each level's histogram over all runs, so side by side they share a scale.
  std::map<std::pair<Measure, int>, double> tallestShare_;
};

// Works in a fixed order: gather levels, lengths and the highest kill count over all runs, derive
// the bins from them, and only then measure the tallest bars, which depend on the bins.
ReportBuilder::ReportBuilder(const std::vector<LabRun>& runs) {
  std::set<int> levels;
  std::vector<double> lengths;
  double mostKills = 0.0;
  for (const LabRun& run : runs) {
    views_.push_back({&run, TallyByLevel(run)});
    for (const LabMatch& match : run.matches) {
      // The set drops repeated levels and sorts them, which gives the charts and tables their
      // level order.
      levels.insert(match.level);
      lengths.push_back(match.seconds);
      mostKills = std::max(mostKills, static_cast<double>(match.kills));
    }
  }
  levels_.assign(levels.begin(), levels.end());
  // A few timeouts would squeeze every other match into the first bars: the axis ends at the
  // 95th percentile, and the last bar holds the longer matches too.
  std::sort(lengths.begin(), lengths.end());
  // With 100 matches the index is 99 * 95 / 100 = 94, the 95th shortest. The floor of 1 second
  // keeps the bins usable when there are no matches or only very short ones.
  const double longest =
      lengths.empty() ? 1.0 : std::max(1.0, lengths[(lengths.size() - 1) * 95 / 100]);
  // Aims for at most 15 bins of a round width: a longest time of 140 gives 9.33, widened to 10,
  // and so 14 bins.
  secondsBins_.width = NiceStep(longest / 15.0);
  secondsBins_.count = std::max(1, static_cast<int>(std::ceil(longest / secondsBins_.width)));
  // Counts from 0 to mostKills are mostKills + 1 different values, spread over at most 24 bins.
  // With 30 kills, 31 / 24 = 1.29 becomes a width of 2, and floor(30 / 2) + 1 = 16 bins, the last
  // one holding 30 and 31.
  killBins_.width = NiceStep((mostKills + 1.0) / 24.0);
  killBins_.count = static_cast<int>(std::floor(mostKills / killBins_.width)) + 1;
  for (const Measure measure : {Measure::kSeconds, Measure::kKills}) {
    for (const RunView& view : views_) {
      for (const auto& [level, tally] : view.tallies) {
        const std::vector<double> shares = Shares(ValuesOf(tally, measure), BinningOf(measure));
        // The map creates a missing entry as 0, so the first run with this level sets the value
        // and later runs can only raise it.
        double& tallest = tallestShare_[{measure, level}];
        tallest = std::max(tallest, *std::max_element(shares.begin(), shares.end()));
      }
    }
  }
}

std::string ReportBuilder::RunHeader(const RunView& view) const {
  const LabRun& run = *view.run;
  // The skill is shown only for the autopilot; other inputs are named by the input itself,
  // followed by "player".
  const std::string player =
      run.input == "autopilot" ? "autopilot, skill " + run.skill : run.input + " player";
  std::string html = "<h3>" + EscapeXml(run.label) + "</h3><dl class=\"facts\">";
  // Escapes both name and value, so that characters such as < or & in a label or a change appear
  // as text and do not break the markup.
  const auto fact = [&html](const std::string& name, const std::string& value) {
    html += "<div><dt>" + EscapeXml(name) + "</dt><dd>" + EscapeXml(value) + "</dd></div>";
  };
  fact("matches", std::to_string(run.matches.size()));
  fact("seed", std::to_string(run.seed));
  fact("player", player);
  fact("content", run.content.empty() ? "default" : run.content);
  // Each change gets its own entry under the same name, and a run without changes shows none.
  for (const std::string& change : run.changes) fact("changed", change);
  fact("digest", run.digest);
  html += "</dl>";
  for (const std::string& warning : run.warnings) {
    html += "<p class=\"warning\">" + EscapeXml(warning) + "</p>";
  }
  return html;
}

std::string ReportBuilder::SummaryTable(const RunView& view) const {
  std::string html =
      "<table><thead><tr><th>level</th><th>matches</th><th>won</th><th>lost</th>"
      "<th>timed out</th><th>match time</th><th>kills</th></tr></thead><tbody>";
  // Builds a cell with the rate and, in small print below it, the ends of its interval. The dash
  // is an HTML entity, so the finished cell must not be escaped again.
  const auto rate = [](int count, int matches) {
    const ProportionEstimate estimate = EstimateProportion(count, matches);
    return Percent(estimate.rate) + "<small>" + Percent(estimate.interval.low) + "&ndash;" +
           Percent(estimate.interval.high) + "</small>";
  };
  // Gives a lone dash when there are no values, and leaves out the small print when the interval
  // is not known, so the mean then stands by itself.
  const auto mean = [](const std::vector<double>& values, const char* unit) {
    const MeanEstimate estimate = EstimateMean(values);
    if (estimate.count == 0) return std::string("&ndash;");
    std::string cell = Formatted("%.1f", estimate.mean) + unit;
    if (estimate.interval.known) {
      cell += "<small>" + Formatted("%.1f", estimate.interval.low) + "&ndash;" +
              Formatted("%.1f", estimate.interval.high) + "</small>";
    }
    return cell;
  };
  // Walks the shared list of levels rather than the run's own tallies, so the rows of two tables
  // side by side line up.
  for (const int level : levels_) {
    const LevelTally& tally = view.Level(level);
    html += "<tr><td>" + std::to_string(level) + "</td><td>" + std::to_string(tally.matches) +
            "</td><td>" + rate(tally.wins, tally.matches) + "</td><td>" +
            rate(tally.losses, tally.matches) + "</td><td>" + rate(tally.timeouts, tally.matches) +
            "</td><td>" + mean(tally.seconds, " s") + "</td><td>" + mean(tally.kills, "") +
            "</td></tr>";
  }
  return html + "</tbody></table>";
}

// Draws a group of three bars for each level, each with its interval as a whisker and its rate
// written above.
std::string ReportBuilder::OutcomeChart(const RunView& view) const {
  constexpr double kHeight = 280.0;
  constexpr double kLeft = 44.0;
  constexpr double kTop = 34.0;
  constexpr double kPlotHeight = kHeight - kTop - 50.0;
  const double plotWidth = kChartWidth - kLeft - 10.0;
  SvgCanvas svg(kChartWidth, kHeight, "win, loss and timeout rates per level");
  for (int o = 0; o < 3; ++o) {
    const double x = kLeft + 90.0 * o;
    svg.Rect(x, 8, 11, 11, kOutcomeColours[o]);
    svg.Text(x + 16, 18, kOutcomeNames[o], Anchor::kStart, 12, kInk);
  }
  svg.Text(kChartWidth - 10, 18, "bars: 95% intervals", Anchor::kEnd, 11, kMuted);
  for (int percent = 0; percent <= 100; percent += 25) {
    // SVG counts y downwards, so a higher rate needs a smaller y. The plot is 280 - 34 - 50 = 196
    // high, which puts 75% at 34 + 196 * 0.25 = 83.
    const double y = kTop + kPlotHeight * (1.0 - percent / 100.0);
    svg.Line(kLeft, y, kLeft + plotWidth, y, kGrid);
    svg.Text(kLeft - 6, y + 4, std::to_string(percent) + "%", Anchor::kEnd, 10.5, kMuted);
  }
  const double groupWidth = plotWidth / static_cast<double>(levels_.size());
  // Three bars set 1.2 widths apart span 3.4 widths, or about 75% of the group at a factor of
  // 0.22, which leaves a gap between levels. Four levels give groups of 121.5 and bars of about
  // 26.7.
  const double barWidth = std::min(30.0, groupWidth * 0.22);
  for (std::size_t g = 0; g < levels_.size(); ++g) {
    const LevelTally& tally = view.Level(levels_[g]);
    const double centre = kLeft + groupWidth * (static_cast<double>(g) + 0.5);
    svg.Text(centre, kTop + kPlotHeight + 18, "Level " + std::to_string(levels_[g]),
             Anchor::kMiddle, 12.5, kInk, true);
    svg.Text(centre, kTop + kPlotHeight + 34, std::to_string(tally.matches) + " matches",
             Anchor::kMiddle, 10.5, kMuted);
    // Skips the bars, since a rate over no matches has no meaning; the level keeps its place on
    // the axis.
    if (tally.matches == 0) {
      svg.Text(centre, kTop + kPlotHeight / 2, "not played", Anchor::kMiddle, 11, kMuted);
      continue;
    }
    const int counts[] = {tally.wins, tally.losses, tally.timeouts};
    for (int o = 0; o < 3; ++o) {
      const ProportionEstimate estimate = EstimateProportion(counts[o], tally.matches);
      // The offset o - 1 runs through -1, 0 and 1, which centres the middle bar on the group.
      const double x = centre + (o - 1) * barWidth * 1.2 - barWidth / 2;
      const double top = kTop + kPlotHeight * (1.0 - estimate.rate);
      svg.Rect(x, top, barWidth, kTop + kPlotHeight - top, kOutcomeColours[o],
               std::string(kOutcomeNames[o]) + ": " + std::to_string(counts[o]) + " of " +
                   std::to_string(tally.matches) + ", " + Percent(estimate.rate) + " (95% " +
                   Percent(estimate.interval.low) + " to " + Percent(estimate.interval.high) + ")");
      const double high = kTop + kPlotHeight * (1.0 - estimate.interval.high);
      svg.Whisker(x + barWidth / 2, kTop + kPlotHeight * (1.0 - estimate.interval.low), high,
                  barWidth * 0.45, kInk);
      // Placed above the upper end of the interval rather than above the bar, so the whisker does
      // not run through the text.
      svg.Text(x + barWidth / 2, high - 5, Percent(estimate.rate), Anchor::kMiddle, 10, kInk);
    }
  }
  return svg.Finish();
}

// Draws a small panel for each level, two to a row, using the bins and bar scale that the
// constructor fixed for all runs.
std::string ReportBuilder::HistogramChart(const RunView& view, Measure measure) const {
  const Binning& binning = BinningOf(measure);
  const bool seconds = measure == Measure::kSeconds;
  // Rounds up, so that an odd number of levels still gets a row for its last panel: 3 levels need
  // 2 rows.
  const int rows = static_cast<int>((levels_.size() + 1) / 2);
  constexpr double kPanelHeight = 150.0;
  const double panelWidth = kChartWidth / 2.0;
  SvgCanvas svg(kChartWidth, rows * kPanelHeight + 6,
                seconds ? "match-time histograms per level" : "kills per match per level");
  for (std::size_t p = 0; p < levels_.size(); ++p) {
    const int level = levels_[p];
    const LevelTally& tally = view.Level(level);
    // The left panel runs from 30 to 258 and the right one from 300 to 528; the margin on the left
    // holds the percentage label.
    const double left = panelWidth * static_cast<double>(p % 2) + 30.0;
    const double right = panelWidth * static_cast<double>(p % 2 + 1) - 12.0;
    const std::size_t row = p / 2;  // two panels a row
    const double top = kPanelHeight * static_cast<double>(row) + 30.0;
    const double bottom = top + kPanelHeight - 58.0;
    const MeanEstimate mean = EstimateMean(ValuesOf(tally, measure));
    svg.Text(left, top - 12, "Level " + std::to_string(level), Anchor::kStart, 12.5, kInk, true);
    svg.Text(right, top - 12,
             mean.count == 0 ? "not played"
                             : "mean " + Formatted("%.1f", mean.mean) + (seconds ? " s" : ""),
             Anchor::kEnd, 11, kMuted);
    svg.Line(left, bottom, right, bottom, kMuted);
    // The lookup goes through count and at because operator[] could insert an entry and is not
    // available in a const method. The tiny lower limit keeps the bar heights from dividing by
    // zero.
    const double tallest = std::max(1e-9, tallestShare_.count({measure, level}) != 0
                                              ? tallestShare_.at({measure, level})
                                              : 0.0);
    svg.Text(left - 4, top + 8, Percent(tallest), Anchor::kEnd, 9.5, kMuted);
    svg.Line(left, top, right, top, kGrid, 1.0, true);
    const double binWidth = (right - left) / binning.count;
    const std::vector<double> shares = Shares(ValuesOf(tally, measure), binning);
    for (int b = 0; b < binning.count; ++b) {
      // Heights are relative to the tallest bar of this level in any run: a share of 0.2 against a
      // tallest of 0.4 fills half the panel.
      const double height = (bottom - top) * shares[static_cast<std::size_t>(b)] / tallest;
      const double from = b * binning.width;
      // Kills are whole, so the label ends one below the next bin: a width of 5 starting at 10
      // reads "10 to 14 kills", and a width of 1 simply "10 kills". Times are continuous and name
      // both edges, as in "10 to 20 s".
      const std::string range =
          seconds ? Formatted("%.0f", from) + " to " + Formatted("%.0f s", from + binning.width)
          : binning.width == 1.0 ? Formatted("%.0f kills", from)
                                 : Formatted("%.0f", from) + " to " +
                                       Formatted("%.0f kills", from + binning.width - 1);
      svg.Rect(left + b * binWidth + 0.5, bottom - height, std::max(1.0, binWidth - 1.0), height,
               seconds ? "#4583c7" : "#7c5cc4",
               range + ": " + Percent(shares[static_cast<std::size_t>(b)]) + " of matches");
    }
    if (mean.count > 0) {
      // The mean is taken over the full values, while the time axis ends at the 95th percentile. A
      // few very long matches can push it past the axis, so the line is held at the right edge.
      const double x =
          left + (right - left) * std::min(1.0, mean.mean / (binning.width * binning.count));
      svg.Line(x, top - 2, x, bottom, kAccent, 1.5, true);
    }
    // Seconds are marked at bin edges; kills, being whole, under the middle of their bin.
    const double end = binning.width * binning.count;
    // Gives at most about six ticks: an axis ending at 100 is marked every 20, and one ending at
    // 140 needs 28, widened to 50, and shows 0, 50 and 100.
    const double tickStep = NiceStep(end / 5.0);
    const double shift = seconds ? 0.0 : 0.5 * binning.width;
    // The small allowance keeps a tick that falls exactly on the end of the axis from being lost
    // to round-off.
    for (double tick = 0.0; tick + shift <= end + 1e-9; tick += tickStep) {
      const double x = left + (right - left) * (tick + shift) / end;
      svg.Line(x, bottom, x, bottom + 3, kMuted);
      svg.Text(x, bottom + 14, Formatted("%.0f", tick), Anchor::kMiddle, 10, kMuted);
    }
    svg.Text((left + right) / 2, bottom + 28, seconds ? "seconds" : "kills by the player",
             Anchor::kMiddle, 10, kMuted);
  }
  return svg.Finish();
}

// Draws one stacked bar per game level, split by gun or by bot level. Both variants share the
// layout and differ in the tally, the colours and the wording.
std::string ReportBuilder::CompositionChart(const RunView& view, Composition composition) const {
  const bool guns = composition == Composition::kGuns;
  constexpr double kRow = 34.0;
  constexpr double kLegend = 46.0;
  constexpr double kLeft = 70.0;
  const double right = kChartWidth - 10.0;
  SvgCanvas svg(kChartWidth, kLegend + kRow * static_cast<double>(levels_.size()) + 8,
                guns ? "the guns the player reached" : "the bots' levels at the end");
  const char* const* colours = guns ? kGunColours : kBotColours;
  // For guns this gives the bare name, such as "carabine" for 2; for bots it gives "level 2
  // (carabine)". From 6 on there is no name in the table and only the number is shown.
  const auto name = [guns](int level) {
    const std::string gun =
        level >= 0 && level < 6 ? kGunNames[level] : "level " + std::to_string(level);
    return guns ? gun : "level " + std::to_string(level) + (level < 6 ? " (" + gun + ")" : "");
  };
  for (int index = 0; index < 6; ++index) {
    // Fills the legend row by row: index 4 lands in the second column of the second row, at x =
    // 184 and y = 26.
    const double x = 4.0 + (kChartWidth / 3.0) * (index % 3);
    const int row = index / 3;  // three names a row
    const double y = 8.0 + 18.0 * row;
    svg.Rect(x, y, 11, 11, colours[index]);
    svg.Text(x + 16, y + 10, name(index), Anchor::kStart, 11.5, kInk);
  }
  for (std::size_t r = 0; r < levels_.size(); ++r) {
    const LevelTally& tally = view.Level(levels_[r]);
    const double y = kLegend + kRow * static_cast<double>(r);
    svg.Text(4, y + 19, "Level " + std::to_string(levels_[r]), Anchor::kStart, 12, kInk, true);
    const std::map<int, int>& counts = guns ? tally.guns : tally.botLevels;
    // Summed from the map instead of taken from tally.matches, because the bot tally counts bots
    // and not matches.
    int total = 0;
    for (const auto& [level, count] : counts) total += count;
    // Avoids dividing by zero and tells two cases apart: a level with no matches, and one that was
    // played but whose guns or bot levels are absent from the run.
    if (total == 0) {
      svg.Text(kLeft, y + 19,
               tally.matches == 0 ? "not played" : "not recorded in this run's summary",
               Anchor::kStart, 11, kMuted);
      continue;
    }
    double x = kLeft;
    // The map is ordered by level, so the segments run from the lowest level on the left to the
    // highest on the right, matching the light to dark colours.
    for (const auto& [level, count] : counts) {
      const double share = static_cast<double>(count) / total;
      const double width = (right - kLeft) * share;
      // The clamp keeps the index inside the six colours; a level above 5 shares the darkest one
      // but keeps its own number in the text.
      svg.Rect(x, y + 4, width, kRow - 10, colours[std::clamp(level, 0, 5)],
               name(level) + ": " + std::to_string(count) + (guns ? " matches" : " bots") + ", " +
                   Percent(share));
      // The bar is 460 wide, so segments below about 6.5% are too narrow for their label and go
      // without it.
      if (width > 30) {
        svg.Text(x + width / 2, y + 22, Percent(share), Anchor::kMiddle, 10.5,
                 level >= 3 ? "#ffffff" : kInk);
      }
      x += width;
    }
  }
  return svg.Finish();
}

// Needs two views, since it reads views_[0] and views_[1] directly; Page calls it only in that
// case. It draws three panels side by side, one per measure, with a row for each compared level.
std::string ReportBuilder::DifferenceChart() const {
  const std::vector<LevelComparison> comparisons = CompareRuns(*views_[0].run, *views_[1].run);
  constexpr double kWidth = 1100.0;
  constexpr double kRow = 42.0;
  constexpr double kTop = 44.0;
  const double panelWidth = kWidth / 3.0;
  SvgCanvas svg(kWidth, kTop + kRow * static_cast<double>(comparisons.size()) + 24,
                "differences between the variants, B minus A, with 95% intervals");
  // Describes one panel as data, so a single loop draws all three. The pointer to member selects
  // which difference of a LevelComparison to read, and the scale converts it for display, as from
  // a rate of 0.05 to 5 points.
  struct Panel {
    const char* title;
    const char* pattern;
    double scale;
    Difference LevelComparison::*difference;
  };
  const Panel panels[] = {{"win rate (points)", "%+.1f", 100.0, &LevelComparison::wins},
                          {"match time (s)", "%+.1f", 1.0, &LevelComparison::seconds},
                          {"kills per match", "%+.2f", 1.0, &LevelComparison::kills}};
  for (int p = 0; p < 3; ++p) {
    const Panel& panel = panels[p];
    const double left = panelWidth * p + 64.0;
    const double right = panelWidth * (p + 1) - 24.0;
    // Finds the largest distance from 0 among the values and the known interval ends, so that
    // everything fits on an axis with 0 in the middle. Starting just above 0 avoids a division by
    // zero when all differences are 0.
    double reach = 1e-9;
    for (const LevelComparison& level : comparisons) {
      const Difference& d = level.*panel.difference;
      reach = std::max(reach, std::fabs(d.value * panel.scale));
      if (d.interval.known) {
        reach = std::max({reach, std::fabs(d.interval.low * panel.scale),
                          std::fabs(d.interval.high * panel.scale)});
      }
    }
    reach *= 1.1;
    // Maps a value, already multiplied by the panel's scale, to x: -reach falls on the left edge,
    // 0 in the middle and reach on the right. With a reach of 11, a value of 5.5 lies three
    // quarters of the way across.
    const auto at = [&](double value) {
      return left + (right - left) * (value + reach) / (2 * reach);
    };
    svg.Text((left + right) / 2, 16, panel.title, Anchor::kMiddle, 13, kInk, true);
    const double bottom = kTop + kRow * static_cast<double>(comparisons.size());
    svg.Line(at(0), kTop - 8, at(0), bottom, kMuted, 1.0, true);
    svg.Text(left, bottom + 16, Formatted(panel.pattern, -reach), Anchor::kMiddle, 10, kMuted);
    svg.Text(at(0), bottom + 16, "0", Anchor::kMiddle, 10, kMuted);
    svg.Text(right, bottom + 16, Formatted(panel.pattern, reach), Anchor::kMiddle, 10, kMuted);
    for (std::size_t r = 0; r < comparisons.size(); ++r) {
      const LevelComparison& level = comparisons[r];
      const Difference& d = level.*panel.difference;
      const double y = kTop + kRow * static_cast<double>(r) + kRow / 2;
      svg.Line(left, y, right, y, kGrid);
      svg.Text(left - 10, y + 4, "Level " + std::to_string(level.level), Anchor::kEnd, 12, kInk,
               true);
      const char* colour = d.significant ? kAccent : kMuted;
      // The plus flag in the patterns writes the sign even for gains, as in "+4.0 [-1.2, +9.2]";
      // without a known interval only the first number is shown.
      std::string label = Formatted(panel.pattern, d.value * panel.scale);
      if (d.interval.known) {
        svg.HorizontalWhisker(y, at(d.interval.low * panel.scale),
                              at(d.interval.high * panel.scale), 8, colour);
        label += " [" + Formatted(panel.pattern, d.interval.low * panel.scale) + ", " +
                 Formatted(panel.pattern, d.interval.high * panel.scale) + "]";
      }
      svg.Circle(at(d.value * panel.scale), y, d.significant ? 5 : 4, colour);
      svg.Text((left + right) / 2, y - 9, label + (d.significant ? "  significant" : ""),
               Anchor::kMiddle, 10, colour);
    }
  }
  return svg.Finish();
}

// Wraps one chart per run in a titled section. Title and note are plain text and get escaped here,
// whereas the chart callback returns finished markup that is inserted as it is.
std::string ReportBuilder::Section(const std::string& title, const std::string& note,
                                   const std::function<std::string(const RunView&)>& chart) const {
  std::string html = "<section><h2>" + EscapeXml(title) + "</h2>";
  if (!note.empty()) html += "<p class=\"note\">" + EscapeXml(note) + "</p>";
  html += "<div class=\"columns\">";
  for (const RunView& view : views_) {
    html += "<div class=\"card\">";
    // With a single run its label already stands in the header card, so it is repeated on the
    // charts only when there are several to tell apart.
    if (views_.size() > 1) html += "<h3>" + EscapeXml(view.run->label) + "</h3>";
    html += chart(view) + "</div>";
  }
  return html + "</div></section>";
}

// Relies on two variables that Page sets on the main element: --runs for the number of columns and
// --page for the maximum width. The class names must match those written by RunHeader, Section and
// Page.
constexpr const char* kStyle = R"(
:root{color-scheme:light}
*{box-sizing:border-box}
body{margin:0;background:#f3f5f8;color:#1f2933;font:14px/1.45 system-ui,-apple-system,"Segoe UI",Roboto,"DejaVu Sans",sans-serif}
main{margin:0 auto;padding:28px 28px 40px;max-width:var(--page)}
header{border-bottom:1px solid #dde2e8;margin-bottom:18px;padding-bottom:12px}
h1{font-size:24px;margin:0 0 4px;letter-spacing:-.01em}
h2{font-size:17px;margin:26px 0 4px}
h3{font-size:14px;margin:0 0 10px;color:#3e4c59}
.sub{margin:0;color:#6b7785}
.note{margin:0 0 10px;color:#6b7785;font-size:13px}
.columns{display:grid;grid-template-columns:repeat(var(--runs),minmax(0,1fr));gap:18px}
.card{background:#fff;border:1px solid #e1e6ec;border-radius:10px;padding:16px 18px;box-shadow:0 1px 2px rgba(31,41,51,.04)}
.wide{background:#fff;border:1px solid #e1e6ec;border-radius:10px;padding:14px 18px}
svg{display:block;width:100%;height:auto;font-family:inherit}
dl.facts{display:grid;grid-template-columns:repeat(auto-fill,minmax(150px,1fr));gap:6px 18px;margin:0 0 12px}
dl.facts div{min-width:0}
dt{color:#6b7785;font-size:11px;text-transform:uppercase;letter-spacing:.05em}
dd{margin:0;font-weight:600;overflow-wrap:anywhere}
table{border-collapse:collapse;width:100%;font-variant-numeric:tabular-nums}
th{text-align:right;font-weight:600;color:#6b7785;font-size:12px;border-bottom:1px solid #dde2e8;padding:4px 6px}
td{text-align:right;padding:5px 6px;border-bottom:1px solid #f0f2f5;white-space:nowrap}
th:first-child,td:first-child{text-align:left}
td small{display:block;color:#8a96a3;font-size:11px}
.warning{background:#fff4e5;border:1px solid #f5c27a;color:#8a4b08;border-radius:8px;padding:8px 12px;margin:8px 0 0}
footer{margin-top:28px;color:#6b7785;font-size:12px}
)";

std::string ReportBuilder::Page() const {
  // Anything other than two runs gets the plain report: more would still sit side by side in
  // columns, but without the difference chart.
  const bool comparison = views_.size() == 2;
  std::string subtitle;
  for (const RunView& view : views_) {
    // The separator is markup and stays outside EscapeXml, which would otherwise turn its
    // ampersand into visible text.
    subtitle += (subtitle.empty() ? "" : " &middot; ") + EscapeXml(DescribeRun(*view.run));
  }
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      "<title>Gunrush balance report</title><style>" +
      std::string(kStyle) +
      "</style></head><body><main style=\"--runs:" + std::to_string(views_.size()) +
      ";--page:" + (comparison ? "1180px" : "820px") + "\"><header><h1>Gunrush balance " +
      (comparison ? "comparison" : "report") + "</h1><p class=\"sub\">" + subtitle +
      "</p></header>";
  html += "<div class=\"columns\">";
  for (const RunView& view : views_) {
    html += "<div class=\"card\">" + RunHeader(view) + SummaryTable(view) + "</div>";
  }
  html += "</div>";
  if (comparison) {
    // Written out here instead of through Section, because this one chart covers both runs while
    // Section draws one for each.
    html +=
        "<section><h2>Differences, B &minus; A</h2><p class=\"note\">Per level, with 95% "
        "intervals; orange where the interval leaves out 0, that is where B plays "
        "differently from A beyond chance.</p><div class=\"wide\">" +
        DifferenceChart() + "</div></section>";
  }
  // The lambdas capture this, which is sound because Section calls them before it returns and does
  // not store them.
  html += Section("Results per level",
                  "Share of matches won, lost and timed out, with 95% Wilson intervals.",
                  [this](const RunView& view) { return OutcomeChart(view); });
  html += Section("Match time",
                  "Share of matches by length; the dashed line is the mean. The last bar also "
                  "holds the longest twentieth of all matches, which run past the axis.",
                  [this](const RunView& view) { return HistogramChart(view, Measure::kSeconds); });
  html += Section("Kills per match",
                  "Share of matches by the player's kills; the dashed line is "
                  "the mean.",
                  [this](const RunView& view) { return HistogramChart(view, Measure::kKills); });
  html +=
      Section("Guns the player reached", "The player's gun when the match ended.",
              [this](const RunView& view) { return CompositionChart(view, Composition::kGuns); });
  html += Section(
      "The bots' levels", "Every bot's level when the match ended.",
      [this](const RunView& view) { return CompositionChart(view, Composition::kBotLevels); });
  html +=
      "<footer>Rates: Wilson score intervals. Differences of rates: Newcombe's interval from "
      "the two Wilson intervals. Means: Student's t; differences of means: Welch's t. All at "
      "95%; levels as players see them, 1 to 4. Written by gunrush; the page fetches nothing "
      "and runs no script.</footer></main></body></html>\n";
  return html;
}

}  // namespace

// The builder is a temporary that lives until Page has returned its string, so its pointers into
// runs are never used after the call.
std::string ReportPage(const std::vector<LabRun>& runs) { return ReportBuilder(runs).Page(); }

namespace {

// Writes the page in one go, replacing an existing file; binary mode keeps the line endings the
// same on every platform.
int WritePage(const std::string& page, const std::filesystem::path& file, std::ostream& err) {
  std::ofstream stream(file, std::ios::binary | std::ios::trunc);
  stream << page;
  // Closing before the check matters: buffered text may reach the disk only now, and a failure
  // then still shows in the stream state. A failed open is caught by the same check.
  stream.close();
  if (!stream) {
    err << "gunrush: error: " << file.string() << ": the report cannot be written\n";
    return 2;
  }
  return 0;
}

}  // namespace

int WriteRunReport(const nlohmann::json& summary, const std::filesystem::path& file,
                   std::ostream& err) {
  std::string error;
  std::optional<LabRun> run = ReadRunDocument(summary, error);
  // When the summary cannot be read as a run, its reason goes to err and the file is left
  // untouched.
  if (!run) {
    err << "gunrush: error: the report cannot be made: " << error << "\n";
    return 2;
  }
  run->label = "this run";
  return WritePage(ReportPage({*run}), file, err);
}

// Copies both runs because the labels are changed for the page while the callers' runs are const.
int WriteComparisonReport(const LabRun& a, const LabRun& b, const std::filesystem::path& file,
                          std::ostream& err) {
  LabRun first = a;
  LabRun second = b;
  // The letters tie the cards to the "B minus A" of the difference chart: a label "old" becomes
  // "A: old", and an empty one just "A".
  first.label = a.label.empty() ? "A" : "A: " + a.label;
  second.label = b.label.empty() ? "B" : "B: " + b.label;
  // The order decides the sign of the differences, so the first run has to stay in front.
  return WritePage(ReportPage({first, second}), file, err);
}

}  // namespace gunrush::lab
