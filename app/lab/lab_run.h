#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/match_session.h"

namespace gunrush::lab {

struct LabMatch {
  int level = 1;  // as players see it: 1 to 4
  MatchOutcome outcome = MatchOutcome::kTimeout;
  double seconds = 0.0;
  int kills = 0;
  int gunLevel = 0;
  std::vector<int> botLevels;  // empty in documents written before bots' levels were listed
};

// One headless run as the lab reads it back from the run's JSON document.
struct LabRun {
  std::string label;  // the file it came from, or the variant's name
  std::uint64_t seed = 0;
  std::string skill = "average";
  std::string input = "autopilot";
  std::string content;  // empty: the default content
  // The run's changes to the content's numbers, each as "KEY=VALUE (shipped S)".
  std::vector<std::string> changes;
  std::string digest;
  std::vector<std::string> warnings;
  std::vector<LabMatch> matches;
};

// Everything the lab shows of one level of a run.
struct LevelTally {
  int matches = 0;
  int wins = 0;
  int losses = 0;
  int timeouts = 0;
  std::vector<double> seconds;
  std::vector<double> kills;
  std::map<int, int> guns;       // gun level reached -> matches
  std::map<int, int> botLevels;  // a bot's level at the end -> bots
};

// Reads a run's `--json` document. The only place that knows its field names, and the only
// place that turns its level numbers into the ones players see.
std::optional<LabRun> ReadRunDocument(const nlohmann::json& document, std::string& error);
std::optional<LabRun> ReadRunFile(const std::filesystem::path& file, std::string& error);

// The run's matches by level as players see it, 1 to 4.
std::map<int, LevelTally> TallyByLevel(const LabRun& run);

}  // namespace gunrush::lab
