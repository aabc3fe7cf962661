#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "app/headless_runner.h"

namespace gunrush::lab {

// "autopilot", "idle" or "replay", as summaries name the input.
const char* InputName(RunnerOptions::Input input);

// Adds what the lab needs to know of how a run was played to its JSON summary: the skill, the
// input, the content folder, and warnings about results that cannot be right.
void AddLabFields(nlohmann::json& summary, const RunnerOptions& options);

// The lines the text summary shows of those fields, each ending in a newline; empty for a run
// with the default player and nothing to warn about, so its summary reads as it always has.
std::string SummaryNotes(const nlohmann::json& summary);

}  // namespace gunrush::lab
