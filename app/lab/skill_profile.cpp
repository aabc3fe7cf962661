/*
 * Maps each Skill to the autopilot's settings and to its name on the command line and in
 * summaries.
 */
#include "app/lab/skill_profile.h"

namespace gunrush::lab {

AutopilotSkill ProfileOf(Skill skill) {
  switch (skill) {
    case Skill::kNovice:
      // About a new player's reaction time, a thumb that wanders, and walls noticed late.
      return {.reactionSeconds = 0.35f, .steeringNoiseDegrees = 30.0f, .lookAheadMetres = 1.5f};
    case Skill::kAverage:
      // Average takes the defaults of AutopilotSkill, so changing those changes this player, and
      // also the novice's leadSeconds, which is left unset above.
      return {};
    case Skill::kExpert:
      return {.reactionSeconds = 0.0f,
              .steeringNoiseDegrees = 0.0f,
              .lookAheadMetres = 4.5f,
              .leadSeconds = 0.1f};
  }
  return {};
}

const char* SkillName(Skill skill) {
  switch (skill) {
    case Skill::kNovice:
      return "novice";
    case Skill::kAverage:
      return "average";
    case Skill::kExpert:
      return "expert";
  }
  return "average";
}

std::optional<Skill> ParseSkill(std::string_view name) {
  // Comparing with SkillName keeps reading and writing in step. The match is exact, and a new
  // skill must join this list to be accepted.
  for (const Skill skill : {Skill::kNovice, Skill::kAverage, Skill::kExpert}) {
    if (name == SkillName(skill)) return skill;
  }
  return std::nullopt;
}

}  // namespace gunrush::lab
