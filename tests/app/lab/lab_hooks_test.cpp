/*
 * Checks how the lab features reach the user: first the parsing of the skill, report and compare
 * arguments, then a real headless run that writes its HTML page. The run is made twice with the
 * same options but for the report path, once writable and once not.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/command_line.h"
#include "app/headless_runner.h"
#include "game/match/level.h"
#include "tests/scoped_temp_dir.h"

namespace gunrush {
namespace {

TEST(LabHooks, TheCommandLineReadsSkillReportAndCompare) {
  const CommandLine line =
      ParseCommandLine({"--headless", "--skill", "novice", "--report", "run.html"});
  ASSERT_FALSE(line.error);
  EXPECT_EQ(line.runner.skill, lab::Skill::kNovice);
  EXPECT_EQ(line.runner.reportFile, "run.html");
  EXPECT_EQ(ParseCommandLine({}).runner.skill, lab::Skill::kAverage);
  EXPECT_EQ(ParseCommandLine({"compare", "a.json", "b.json"}).mode, Mode::kCompare);
  // An unknown skill, two options without their value, and compare placed after another argument
  // instead of first.
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {"--skill", "genius"}, {"--skill"}, {"--report"}, {"--headless", "compare"}}) {
    EXPECT_TRUE(ParseCommandLine(bad).error) << bad.back();
  }
}

TEST(LabHooks, AHeadlessRunWritesItsReportOrSaysWhyNot) {
  const ScopedTempDir folder("gunrush-lab-hooks");
  const std::filesystem::path page = folder / "run.html";
  RunnerOptions options;
  options.matches = 2;
  options.timeLimitSeconds = 20;
  options.progress = false;
  options.reportFile = page;
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(RunHeadless(options, out, err), 0) << err.str();
  std::ifstream written(page);
  const std::string html((std::istreambuf_iterator<char>(written)), {});
  EXPECT_NE(html.find("<svg"), std::string::npos);
  // Seed and skill were not set above, so the title shows the RunnerOptions defaults.
  EXPECT_NE(html.find("2 matches, seed 1, skill average"), std::string::npos);
  const std::string summary = out.str();
  // Starting at size - 2 steps over the closing newline. In "a\ndigest x\n", 11 characters long,
  // the search from 9 finds the newline at 1, so the last line starts at 2.
  const std::size_t lastLine = summary.find_last_of('\n', summary.size() - 2) + 1;
  EXPECT_EQ(summary.compare(lastLine, 7, "digest "), 0) << "the digest stays the last line";

  // The parent folder does not exist, so opening the file fails whatever the user's rights.
  options.reportFile = folder / "no-such-folder" / "r.html";
  EXPECT_EQ(RunHeadless(options, out, err), 2);
  EXPECT_NE(err.str().find("the report cannot be written"), std::string::npos) << err.str();
  Level::Reset();
}

}  // namespace
}  // namespace gunrush
