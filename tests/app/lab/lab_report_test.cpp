/*
 * Builds small runs by hand, renders them with ReportPage and searches the HTML as text. One run
 * gives a page of plots; two give both sets and a section on their differences.
 */
#include "app/lab/lab_report.h"

#include <gtest/gtest.h>

#include <regex>

namespace gunrush::lab {
namespace {

// Levels 1 to 3 get ten matches each, the first `wins` of them won, lasting 10 to 37 s.
LabRun SmallRun(const std::string& label, int wins) {
  LabRun run;
  run.label = label;
  run.seed = 3;
  run.digest = "00ff";
  for (int level = 1; level <= 3; ++level) {
    for (int m = 0; m < 10; ++m) {
      run.matches.push_back({level,
                             m < wins ? MatchOutcome::kWin : MatchOutcome::kLoss,
                             10.0 + 3 * m,
                             m,
                             m % 6,
                             {0, 1, 1}});
    }
  }
  // Level 4 gets a lone timeout with an empty last list, which brings out the page's "not
  // recorded" note.
  run.matches.push_back({4, MatchOutcome::kTimeout, 300.0, 0, 0, {}});
  return run;
}

int Count(const std::string& text, const std::string& pattern) {
  const std::regex expression(pattern);
  // The iterators keep a pointer to the regex, so it must be a named local that outlives them.
  return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), expression),
                                        std::sregex_iterator()));
}

TEST(LabReport, IsOneSelfContainedPageWithAPlotPerTopic) {
  const std::string page = ReportPage({SmallRun("seed <3> & co", 4)});
  // rfind from position 0 can match only at the very start, which makes it a prefix test.
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_EQ(Count(page, "<svg "), 5) << "outcomes, match time, kills, guns, bots' levels";
  EXPECT_EQ(Count(page, "<script"), 0);
  EXPECT_EQ(Count(page, "(src|href)="), 0) << "nothing is fetched";
  EXPECT_EQ(Count(page, "https?://"), Count(page, "xmlns=\"http://www.w3.org/2000/svg\""))
      << "the only address is the SVG namespace, which is never fetched";
  EXPECT_NE(page.find("seed &lt;3&gt; &amp; co"), std::string::npos) << "labels are escaped";
  EXPECT_EQ(page.find("seed <3>"), std::string::npos);
  // The Wilson interval of 4/10 runs from 0.168 to 0.687, shown here in whole percents.
  EXPECT_NE(page.find("won: 4 of 10, 40% (95% 17% to 69%)"), std::string::npos)
      << "a bar carries its count and interval";
  EXPECT_NE(page.find("not recorded in this run"), std::string::npos)
      << "a level whose bots were not listed says so";
}

TEST(LabReport, AComparisonShowsBothRunsAndTheirDifferences) {
  // Two wins against nine is wide enough to be clear with ten matches: the difference of 0.7 has
  // an interval from about 0.27 to 0.87.
  const std::string page = ReportPage({SmallRun("A", 2), SmallRun("B", 9)});
  EXPECT_EQ(Count(page, "<svg "), 11) << "five plots for each run and the differences";
  EXPECT_NE(page.find("Differences, B"), std::string::npos);
  EXPECT_NE(page.find("significant"), std::string::npos);
}

}  // namespace
}  // namespace gunrush::lab
