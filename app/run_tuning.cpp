/*
 * Turns requested changes to the content's numbers into a checked list and carries that list
 * through JSON and text. The two readers only append key and value; CheckRunTuning must follow
 * them, since it reduces the list to one entry per key and tests each against the keys
 * ContentTuningKeys builds from the content folder. TuningJson and TuningOfJson then move the
 * checked list, shipped values included, out and back, while TuningNotes and ListTuningKeys print
 * for people. Readers and checks report a fault as returned text or through `error`.
 */
#include "app/run_tuning.h"

#include <nlohmann/json.hpp>
#include <ostream>

#include "app/game_app.h"
#include "app/number_text.h"
#include "engine/content/json_file.h"

namespace gunrush {
namespace {

using nlohmann::json;

// Appends every number of `object`, nested names joined with dots; the fault names the key.
std::optional<std::string> Flatten(const json& object, const std::string& prefix,
                                   TuningOverrides& changes) {
  // Names come in sorted order, not file order, because nlohmann::json keeps objects sorted by
  // default. With both {"bot": {"scanRange": 12}} and "bot.scanRange": 14 in one file, "bot" sorts
  // first, so 14 is appended later and wins.
  for (const auto& [name, value] : object.items()) {
    const std::string key = prefix + name;
    if (value.is_object()) {
      // Changes appended before a fault stay in `changes`, so a caller that gets a fault must not
      // use the list.
      if (auto fault = Flatten(value, key + ".", changes)) return fault;
    } else if (value.is_number()) {
      changes.push_back({key, value.get<double>()});
    } else {
      return "\"" + key + "\": expected a number, not " + value.dump();
    }
  }
  return std::nullopt;
}

// A content file of the folder, read by `parse`; the compiled-in `fallback` when there is none.
template <typename T, typename Parse>
std::optional<T> ReadContentTable(const std::filesystem::path& root, std::string_view path,
                                  const T& fallback, Parse parse, std::string& error) {
  const std::string label = "resources/" + std::string(path) + ".json";
  const std::filesystem::path file = root / label;
  // A missing file is no fault and leaves `error` untouched; one that exists but does not read or
  // parse never falls back to the compiled-in table.
  if (!std::filesystem::exists(file)) return fallback;
  json document;
  if (!eng::ReadJsonFile(file, file.string(), document, error)) return std::nullopt;
  return parse(document, file.string(), error);
}

}  // namespace

std::optional<std::string> ReadSetOption(std::string_view flag, std::string_view text,
                                         TuningOverrides& changes) {
  // The first '=' splits the text, so "a=b=c" gives key "a" and value "b=c", which is then refused
  // as a number. An empty key is refused here, an unknown one only in CheckRunTuning.
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos || equals == 0) {
    return std::string(flag) + " needs KEY=VALUE, such as bot.scanRange=12; \"" +
           std::string(text) + "\" is not that";
  }
  const std::string key(text.substr(0, equals));
  const std::string_view valueText = text.substr(equals + 1);
  double value = 0.0;
  const NumberText read = ReadDecimalNumber(valueText, value);
  if (read != NumberText::kRead) {
    return std::string(flag) + " " + key + ": \"" + std::string(valueText) + "\" is not " +
           (read == NumberText::kOutOfRange ? "a number a run can hold" : "a number");
  }
  changes.push_back({key, value});
  return std::nullopt;
}

std::optional<std::string> ReadOverrideFile(const std::filesystem::path& file,
                                            TuningOverrides& changes) {
  json document;
  std::string error;
  if (!eng::ReadJsonFile(file, "--override " + file.string(), document, error)) return error;
  if (!document.is_object()) {
    return "--override " + file.string() + ": expected one object of keys and numbers";
  }
  // The empty prefix keeps top-level names bare; an empty object appends nothing and succeeds.
  if (auto fault = Flatten(document, "", changes)) {
    return "--override " + file.string() + ": " + *fault;
  }
  return std::nullopt;
}

std::optional<std::vector<TuningKey>> ContentTuningKeys(const std::filesystem::path& contentRoot,
                                                        std::string& error) {
  const std::filesystem::path root =
      contentRoot.empty() ? GameApp::DefaultContentRoot() : contentRoot;
  const std::optional<BotTuning> bots =
      ReadContentTable(root, kBotTuningPath, BotTuning{}, ParseBotTuning, error);
  if (!bots) return std::nullopt;
  const std::optional<GunTable> guns =
      ReadContentTable(root, kGunTablePath, StandardGunTable(), ParseGunTable, error);
  if (!guns) return std::nullopt;
  return TuningKeys(*bots, *guns);
}

std::optional<std::string> CheckRunTuning(const std::filesystem::path& contentRoot,
                                          TuningOverrides& changes) {
  // Without changes the content is not read at all, so a faulty content file goes unreported here.
  if (changes.empty()) return std::nullopt;
  std::string error;
  const std::optional<std::vector<TuningKey>> keys = ContentTuningKeys(contentRoot, error);
  if (!keys) return "the numbers to change cannot be read: " + error;
  // The work is done on a separate list, so a fault leaves the caller's `changes` as they were.
  TuningOverrides checked = LastChangeOfEachKey(changes);
  for (TuningOverride& change : checked) {
    if (auto fault = TuningFault(change, *keys)) return fault;
  }
  changes = std::move(checked);
  return std::nullopt;
}

json TuningJson(const TuningOverrides& changes) {
  // Starting from an explicit array makes an empty list come out as [] rather than null.
  json list = json::array();
  for (const TuningOverride& change : changes) {
    list.push_back({{"key", change.key}, {"shipped", change.shipped}, {"value", change.value}});
  }
  return list;
}

std::optional<TuningOverrides> TuningOfJson(const json& list, std::string& error) {
  try {
    TuningOverrides changes;
    for (const json& entry : list) {
      // The braces follow TuningOverride's field order (key, value, shipped), which differs from
      // the order TuningJson writes. A missing name or wrong type throws, and the partly filled
      // list is dropped.
      changes.push_back({entry.at("key").get<std::string>(), entry.at("value").get<double>(),
                         entry.at("shipped").get<double>()});
    }
    return changes;
  } catch (const json::exception& failure) {
    error = std::string("the run's changed numbers are malformed: ") + failure.what();
    return std::nullopt;
  }
}

std::string TuningNotes(const json& summary) {
  std::string notes;
  const auto tuning = summary.find("tuning");
  // A summary without "tuning" gives empty text, the same as an empty list.
  if (tuning == summary.end()) return notes;
  for (const json& change : *tuning) {
    notes += "set " + change.value("key", std::string()) + " from " +
             TuningNumberText(change.value("shipped", 0.0)) + " to " +
             TuningNumberText(change.value("value", 0.0)) + "\n";
  }
  return notes;
}

int ListTuningKeys(const std::filesystem::path& contentRoot, std::ostream& out, std::ostream& err) {
  std::string error;
  const std::optional<std::vector<TuningKey>> keys = ContentTuningKeys(contentRoot, error);
  if (!keys) {
    err << "gunrush: error: " << error << "\n";
    return 2;
  }
  for (const TuningKey& key : *keys) {
    out << key.name << " = " << TuningNumberText(key.shipped) << "  ("
        << (key.kind == TuningValueKind::kWhole ? "whole number" : "number") << ", "
        << TuningNumberText(key.least) << " to " << TuningNumberText(key.most) << ") "
        << key.meaning << "\n";
  }
  return 0;
}

}  // namespace gunrush
