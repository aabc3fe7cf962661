/*
 * Plays whole headless matches at different skills and compares the win counts, then checks the
 * skill settings and the warnings and notes that a summary gets from the run's options. The wins
 * are read from the JSON that RunHeadless prints, so the tests depend on the field names and
 * result words of that output. Level keeps its state in statics, so it is put back once the
 * matches are done.
 */
#include "app/lab/skill_profile.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "app/headless_runner.h"
#include "app/lab/lab_summary.h"
#include "game/match/level.h"

namespace gunrush::lab {
namespace {

// Wins on a level out of single matches started on it, one per seed, so each match stands on
// its own whatever the ones before it did.
int WinsOnLevel(Skill skill, int level, int seeds) {
  int wins = 0;
  for (int seed = 1; seed <= seeds; ++seed) {
    RunnerOptions options;
    options.skill = skill;
    options.level = level;
    options.seed = static_cast<std::uint64_t>(seed);
    options.timeLimitSeconds = 60;
    options.json = true;
    options.progress = false;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunHeadless(options, out, err), 0) << err.str();
    const nlohmann::json run = nlohmann::json::parse(out.str());
    EXPECT_EQ(run["skill"], SkillName(skill));
    // Any result other than "win" adds nothing, so the sum lies between 0 and seeds.
    wins += run["matches"][0]["result"] == "win" ? 1 : 0;
  }
  Level::Reset();
  return wins;
}

TEST(SkillProfile, ANoviceWinsLessOftenThanAnExpertOnEveryLevel) {
  constexpr int kSeeds = 10;
  for (int level = 0; level <= 3; ++level) {
    SCOPED_TRACE("level counter " + std::to_string(level));
    const int novice = WinsOnLevel(Skill::kNovice, level, kSeeds);
    const int expert = WinsOnLevel(Skill::kExpert, level, kSeeds);
    // The comparison is strict: a tie fails, so on each level the novice must miss at least one of
    // the ten matches and the expert must win at least one.
    EXPECT_LT(novice, expert);
  }
}

TEST(SkillProfile, AverageIsTheAutopilotAsItWasAndNamesRoundTrip) {
  const AutopilotSkill average = ProfileOf(Skill::kAverage);
  const AutopilotSkill original;
  EXPECT_EQ(average.reactionSeconds, original.reactionSeconds);
  EXPECT_EQ(average.steeringNoiseDegrees, original.steeringNoiseDegrees);
  EXPECT_EQ(average.lookAheadMetres, original.lookAheadMetres);
  EXPECT_EQ(average.leadSeconds, original.leadSeconds);
  for (const Skill skill : {Skill::kNovice, Skill::kAverage, Skill::kExpert}) {
    EXPECT_EQ(ParseSkill(SkillName(skill)), skill);
  }
  // Names match by exact case, and an unknown one gives an empty optional instead of a default
  // skill.
  EXPECT_FALSE(ParseSkill("Expert"));
}

TEST(LabSummary, WarnsWhenAnIdlePlayerWinsAndOnlyThen) {
  nlohmann::json summary = {
      {"matches",
       {{{"level", 0}, {"result", "loss"}, {"seconds", 9.0}, {"kills", 0}, {"gunLevel", 0}},
        {{"level", 2}, {"result", "win"}, {"seconds", 40.0}, {"kills", 3}, {"gunLevel", 1}}}}};
  RunnerOptions idle;
  idle.input = RunnerOptions::Input::kIdle;
  AddLabFields(summary, idle);
  ASSERT_EQ(summary["warnings"].size(), 1u);
  // The level counter starts at 0 but the text counts from 1, so the win with "level" 2 is
  // reported as level 3. The lost match on counter 0 is in the total of 2 but gets no entry of its
  // own.
  EXPECT_EQ(summary["warnings"][0],
            "the idle player won 1 of 2 matches (level 3: 1): a player who does nothing should "
            "never win");
  EXPECT_NE(SummaryNotes(summary).find("warning: the idle player won"), std::string::npos);

  // The same summary goes in again, so this call has to replace the warning left by the idle run,
  // not add to it.
  AddLabFields(summary, RunnerOptions{});
  EXPECT_TRUE(summary["warnings"].empty()) << "the autopilot is meant to win";
  EXPECT_EQ(SummaryNotes(summary), "") << "a default run's summary reads as it always has";

  RunnerOptions novice;
  novice.skill = Skill::kNovice;
  AddLabFields(summary, novice);
  EXPECT_EQ(SummaryNotes(summary), "skill novice\n");
}

}  // namespace
}  // namespace gunrush::lab
