#pragma once

#include <optional>
#include <string_view>

#include "app/autopilot.h"

namespace gunrush::lab {

// The players a designer can send into the arena. Average is the autopilot as it has always
// played, so a run without --skill plays exactly as before.
enum class Skill { kNovice, kAverage, kExpert };

AutopilotSkill ProfileOf(Skill skill);
const char* SkillName(Skill skill);
std::optional<Skill> ParseSkill(std::string_view name);

}  // namespace gunrush::lab
