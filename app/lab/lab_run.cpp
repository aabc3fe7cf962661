/*
 * Turns a run's JSON summary into a LabRun and groups its matches by level. ReadRunFile loads and
 * parses a file, then hands the document to ReadRunDocument, which also serves callers that
 * already hold the JSON in memory. Both return nullopt on failure and leave the reason in `error`.
 * TallyByLevel expects the levels ReadRunDocument has already moved to 1 to 4.
 */
#include "app/lab/lab_run.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "game/match/content_tuning.h"

namespace gunrush::lab {
namespace {

// Runs number their levels either from 0 (0 to 3, the level counter itself) or as players see
// them (1 to 4). A run that met level 0 counts from 0; any other is read as counting from 1, so
// only a zero-based run that never met the first level (started higher, never wrapped) is shifted.
int PlayerLevelOffset(const nlohmann::json& matches) {
  // The whole list is searched before a match is converted, since a 0 may come late: levels 1, 2,
  // 3, 0 need the offset 1 from the first match on.
  for (const nlohmann::json& match : matches) {
    if (match.at("level").get<int>() == 0) return 1;
  }
  return 0;
}

// Only an absent key gives the fallback. A value that cannot convert to T throws, and
// ReadRunDocument's catch turns that into an error.
template <typename T>
T Field(const nlohmann::json& object, const char* key, T fallback) {
  const auto found = object.find(key);
  return found != object.end() ? found->get<T>() : fallback;
}

}  // namespace

std::optional<LabRun> ReadRunDocument(const nlohmann::json& document, std::string& error) {
  try {
    if (!document.is_object() || !document.contains("matches") ||
        !document.at("matches").is_array()) {
      error = "not a run's --json summary (no \"matches\" list)";
      return std::nullopt;
    }
    LabRun run;
    run.seed = Field<std::uint64_t>(document, "seed", 0);
    run.digest = Field<std::string>(document, "digest", "");
    run.skill = Field<std::string>(document, "skill", "average");
    run.input = Field<std::string>(document, "input", "autopilot");
    run.content = Field<std::string>(document, "content", "");
    run.warnings = Field<std::vector<std::string>>(document, "warnings", {});
    for (const nlohmann::json& change : Field(document, "tuning", nlohmann::json::array())) {
      run.changes.push_back(change.at("key").get<std::string>() + "=" +
                            TuningNumberText(change.at("value").get<double>()) + " (shipped " +
                            TuningNumberText(change.at("shipped").get<double>()) + ")");
    }
    const nlohmann::json& matches = document.at("matches");
    const int offset = PlayerLevelOffset(matches);
    for (const nlohmann::json& entry : matches) {
      LabMatch match;
      match.level = entry.at("level").get<int>() + offset;
      // The check follows the shift: with offset 1, levels 0 to 3 pass as 1 to 4, while a 4 in the
      // same run becomes 5 and is refused. The message quotes the number as the document has it.
      if (match.level < 1 || match.level > 4) {
        error = "a match on level " + entry.at("level").dump() + ", outside the four levels";
        return std::nullopt;
      }
      const auto outcome = OutcomeFromName(entry.at("result").get<std::string>());
      if (!outcome) {
        error = "a match with the unknown result " + entry.at("result").dump();
        return std::nullopt;
      }
      match.outcome = *outcome;
      match.seconds = entry.at("seconds").get<double>();
      match.kills = entry.at("kills").get<int>();
      match.gunLevel = entry.at("gunLevel").get<int>();
      match.botLevels = Field<std::vector<int>>(entry, "botLevels", {});
      run.matches.push_back(std::move(match));
    }
    // A run that is returned therefore has at least one match.
    if (run.matches.empty()) {
      error = "the run has no matches";
      return std::nullopt;
    }
    return run;
  } catch (const nlohmann::json::exception& failure) {
    // at() and get() throw on a missing or mistyped field, so callers need only test the result.
    // The half-filled run is dropped.
    error = std::string("a field is missing or of the wrong kind: ") + failure.what();
    return std::nullopt;
  }
}

std::optional<LabRun> ReadRunFile(const std::filesystem::path& file, std::string& error) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) {
    error = file.string() + ": cannot be opened";
    return std::nullopt;
  }
  std::ostringstream bytes;
  bytes << stream.rdbuf();
  // With the last argument false, bad syntax gives a discarded value instead of an exception. An
  // empty file ends up there too.
  const nlohmann::json document = nlohmann::json::parse(bytes.str(), nullptr, false);
  if (document.is_discarded()) {
    error = file.string() + ": not JSON";
    return std::nullopt;
  }
  std::optional<LabRun> run = ReadRunDocument(document, error);
  if (!run) {
    error = file.string() + ": " + error;
    return std::nullopt;
  }
  // Set here because ReadRunDocument never sees the file's name.
  run->label = file.filename().string();
  return run;
}

std::map<int, LevelTally> TallyByLevel(const LabRun& run) {
  std::map<int, LevelTally> levels;
  for (const LabMatch& match : run.matches) {
    // The first match of a level creates its zeroed tally, so a level nobody played has no entry.
    LevelTally& tally = levels[match.level];
    ++tally.matches;
    tally.wins += match.outcome == MatchOutcome::kWin ? 1 : 0;
    tally.losses += match.outcome == MatchOutcome::kLoss ? 1 : 0;
    tally.timeouts += match.outcome == MatchOutcome::kTimeout ? 1 : 0;
    tally.seconds.push_back(match.seconds);
    tally.kills.push_back(match.kills);
    ++tally.guns[match.gunLevel];
    // This counts bots, not matches: one match with three bots at level 2 adds 3 to botLevels[2].
    for (const int bot : match.botLevels) ++tally.botLevels[bot];
  }
  return levels;
}

}  // namespace gunrush::lab
