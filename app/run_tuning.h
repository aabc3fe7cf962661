#pragma once

#include <filesystem>
#include <iosfwd>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/match/content_tuning.h"

namespace gunrush {

// A run's changes to the content's numbers, as the command line, the summaries and the worker
// protocol carry them. The keys and how the game makes a change are in game/match/content_tuning.h.
//
// `--set KEY=VALUE` and `--override FILE.json` append changes in the order given; a later change
// of a key wins. An override file is one JSON object of keys and numbers, flat
// ({"bot.scanRange": 12}), nested ({"bot": {"scanRange": 12}}) or both: nested objects join
// their names with dots.

// Reads the text of one --set; nullopt once the change is appended, else the one-line fault.
std::optional<std::string> ReadSetOption(std::string_view flag, std::string_view text,
                                         TuningOverrides& changes);
// Reads one --override file; nullopt once its changes are appended, else the one-line fault
// that names the file (and the key).
std::optional<std::string> ReadOverrideFile(const std::filesystem::path& file,
                                            TuningOverrides& changes);

// Every key the content folder offers, with its values there: its Bots.json and Guns.json, or
// the compiled-in numbers where the folder has no such file (an empty root is the default
// content). Nullopt, with the file's fault in `error`, when one of them does not read.
std::optional<std::vector<TuningKey>> ContentTuningKeys(const std::filesystem::path& contentRoot,
                                                        std::string& error);

// Checks `changes` against the content, before anything plays: one entry per key is kept (its
// last value), each with its shipped value written in. Nullopt when every change can be made,
// else the one-line fault (an unknown key with the nearest known one, a fraction for a whole
// number, a value out of the key's range, or a content file that does not read).
std::optional<std::string> CheckRunTuning(const std::filesystem::path& contentRoot,
                                          TuningOverrides& changes);

// [{"key": K, "shipped": S, "value": V}, ...] and back.
nlohmann::json TuningJson(const TuningOverrides& changes);
std::optional<TuningOverrides> TuningOfJson(const nlohmann::json& list, std::string& error);

// The text summary's lines for the changes a summary lists, one per change ("set KEY from S to
// V"), each ending in a newline; empty when it lists none.
std::string TuningNotes(const nlohmann::json& summary);

// `gunrush --list-keys`: every key, its kind, range, shipped value and meaning, one per line.
int ListTuningKeys(const std::filesystem::path& contentRoot, std::ostream& out, std::ostream& err);

}  // namespace gunrush
