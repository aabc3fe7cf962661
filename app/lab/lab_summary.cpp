/*
 * Adds the lab's fields to a run's JSON summary and turns them back into lines of text.
 * AddLabFields needs the matches to be in the summary already: for the idle player it reads that
 * same summary back as a LabRun and looks for wins. SummaryNotes works from the JSON alone and
 * uses defaults for absent fields.
 */
#include "app/lab/lab_summary.h"

#include <map>
#include <nlohmann/json.hpp>

#include "app/lab/lab_run.h"

namespace gunrush::lab {
namespace {

// A player who never touches the stick still fires at whatever walks into its sensor, but it
// should not be able to clear a level that way; a win says a level is too easy to be a game.
std::optional<std::string> IdleWinWarning(const LabRun& run) {
  // The map keeps levels in ascending order, so two wins on level 1 and one on level 3 read "level
  // 1: 2, level 3: 1".
  std::map<int, int> winsByLevel;
  int wins = 0;
  for (const LabMatch& match : run.matches) {
    if (match.outcome != MatchOutcome::kWin) continue;
    ++winsByLevel[match.level];
    ++wins;
  }
  if (wins == 0) return std::nullopt;
  std::string levels;
  for (const auto& [level, count] : winsByLevel) {
    levels += (levels.empty() ? "" : ", ") + std::string("level ") + std::to_string(level) + ": " +
              std::to_string(count);
  }
  return "the idle player won " + std::to_string(wins) + " of " +
         std::to_string(run.matches.size()) + " matches (" + levels +
         "): a player who does nothing should never win";
}

}  // namespace

const char* InputName(RunnerOptions::Input input) {
  switch (input) {
    case RunnerOptions::Input::kAutopilot:
      return "autopilot";
    case RunnerOptions::Input::kIdle:
      return "idle";
    case RunnerOptions::Input::kReplay:
      return "replay";
  }
  return "autopilot";
}

void AddLabFields(nlohmann::json& summary, const RunnerOptions& options) {
  summary["skill"] = SkillName(options.skill);
  summary["input"] = InputName(options.input);
  if (!options.contentRoot.empty()) summary["content"] = options.contentRoot.string();
  nlohmann::json warnings = nlohmann::json::array();
  std::string error;
  if (options.input == RunnerOptions::Input::kIdle) {
    // If the summary cannot be read back, no idle warning is added.
    if (const std::optional<LabRun> run = ReadRunDocument(summary, error)) {
      if (const auto warning = IdleWinWarning(*run)) warnings.push_back(*warning);
    }
  }
  // Written even when empty, so the field is always an array.
  summary["warnings"] = warnings;
}

std::string SummaryNotes(const nlohmann::json& summary) {
  std::string notes;
  const std::string skill = summary.value("skill", "average");
  // Skill is mentioned only for the autopilot.
  if (summary.value("input", "autopilot") == "autopilot" && skill != "average") {
    notes += "skill " + skill + "\n";
  }
  for (const std::string& warning : summary.value("warnings", std::vector<std::string>{})) {
    notes += "warning: " + warning + "\n";
  }
  return notes;
}

}  // namespace gunrush::lab
