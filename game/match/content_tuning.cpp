/*
 * Offers the tunable numbers of bots and guns as dotted keys, checks changes against them and
 * writes the changes into the content's tables. TuningKeys builds the list from the bot fields and
 * kGunFields; TuningFault looks a change up in that list and suggests the nearest key for a
 * misspelt one. ApplyTuning searches the field tables directly and tests no ranges, so changes
 * have to pass TuningFault first. Listing and applying share the same field tables, so a row added
 * to kGunFields serves both.
 */
#include "game/match/content_tuning.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace gunrush {
namespace {

constexpr std::string_view kBotPrefix = "bot.";
constexpr std::string_view kGunPrefix = "gun.";

// One tunable number of a gun row: the ending of its key, its inclusive limits and the pair of
// functions that read and write it as a double, whatever type the row stores.
struct GunField {
  std::string_view name;
  TuningValueKind kind;
  double least;
  double most;
  bool burstOnly;
  std::string_view meaning;
  double (*get)(const GunRow& row);
  void (*set)(GunRow& row, double value);
};

float AsFloat(double value) { return static_cast<float>(value); }
// Rounds to the nearest whole number rather than cutting off, so a value such as 2.9999999 becomes
// 3 and not 2.
int AsWhole(double value) { return static_cast<int>(std::lround(value)); }

// The first entry must be a field that is offered for every row, not a burst-only one: TuningKeys
// uses its name to tell whether a kind is already listed. The lambdas capture nothing, which lets
// them convert to the plain function pointers in GunField.
const std::array<GunField, 8> kGunFields = {{
    {"range", TuningValueKind::kNumber, 0, 200, false, "how far its shots fly",
     [](const GunRow& r) { return double{r.range}; },
     [](GunRow& r, double v) { r.range = AsFloat(v); }},
    {"speed", TuningValueKind::kNumber, 0, 1000, false, "speed of its shots",
     [](const GunRow& r) { return double{r.speed}; },
     [](GunRow& r, double v) { r.speed = AsFloat(v); }},
    {"damage.player", TuningValueKind::kWhole, 0, 1000, false, "damage in the player's hands",
     [](const GunRow& r) { return double(r.playerDamage); },
     [](GunRow& r, double v) { r.playerDamage = AsWhole(v); }},
    {"damage.bot", TuningValueKind::kWhole, 0, 1000, false, "damage in a bot's hands",
     [](const GunRow& r) { return double(r.botDamage); },
     [](GunRow& r, double v) { r.botDamage = AsWhole(v); }},
    {"pattern.shots", TuningValueKind::kWhole, 1, 100, true, "shots a pull fires",
     [](const GunRow& r) { return double(r.pattern.shots); },
     [](GunRow& r, double v) { r.pattern.shots = AsWhole(v); }},
    {"pattern.spread", TuningValueKind::kNumber, 0, 90, true, "largest turn of a shot, degrees",
     [](const GunRow& r) { return double{r.pattern.spread}; },
     [](GunRow& r, double v) { r.pattern.spread = AsFloat(v); }},
    {"pattern.interval", TuningValueKind::kNumber, 0, 5, true, "seconds between shots",
     [](const GunRow& r) { return double{r.pattern.interval}; },
     [](GunRow& r, double v) { r.pattern.interval = AsFloat(v); }},
    {"pattern.flashEvery", TuningValueKind::kWhole, 1, 100, true, "shots per muzzle flash",
     [](const GunRow& r) { return double(r.pattern.flashEvery); },
     [](GunRow& r, double v) { r.pattern.flashEvery = AsWhole(v); }},
}};

bool FiresBursts(const GunRow& row) { return row.pattern.shots > 1; }

const BotTuningField* FindBotField(std::string_view name) {
  for (const BotTuningField& field : BotTuningFields()) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

const GunField* FindGunField(std::string_view name) {
  for (const GunField& field : kGunFields) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Edits (insertions, deletions, substitutions) from one spelling to the other, ignoring case.
std::size_t EditDistance(std::string_view from, std::string_view to) {
  const std::string a = Lower(from);
  const std::string b = Lower(to);
  // One row of the edit table is enough: before round i, row[j] holds the distance from the first
  // i - 1 letters of a to the first j of b. Swapped letters cost two edits, so "rnage" is 2 away
  // from "range".
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // Saved before it is overwritten, because the next column needs it as its diagonal.
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The content's numbers are floats; a float's shortest decimal reads better in a summary than
// its exact binary value ("1.2", not "1.2000000476837158") and is the same float again.
double AsWritten(double value) {
  // The web build's library has no floating-point to_chars: the fewest significant digits that
  // read back as the same float are found by trying them in turn (a float needs at most 9).
  const float single = static_cast<float>(value);
  // For 1.2f, one digit gives "1", which reads back as another float; two give "1.2", which
  // matches, so the loop stops and 1.2 is returned as a double.
  std::array<char, 32> text{};
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(text.data(), text.size(), "%.*g", digits, static_cast<double>(single));
    if (std::strtof(text.data(), nullptr) == single) break;
  }
  return std::strtod(text.data(), nullptr);
}

std::string RangeText(const TuningKey& key) {
  return TuningNumberText(key.least) + " to " + TuningNumberText(key.most);
}

}  // namespace

std::vector<TuningKey> TuningKeys(const BotTuning& bots, const GunTable& guns) {
  std::vector<TuningKey> keys;
  for (const BotTuningField& field : BotTuningFields()) {
    keys.push_back({std::string(kBotPrefix) + std::string(field.name),
                    field.whole != nullptr ? TuningValueKind::kWhole : TuningValueKind::kNumber,
                    field.least, field.most, AsWritten(field.Get(bots)),
                    std::string(field.meaning)});
  }
  for (const GunRow& row : guns) {
    const std::string prefix = std::string(kGunPrefix) + row.kind + ".";
    // Rows may share a kind: the first one supplies the listed values and later ones are skipped,
    // which keeps the names in the list unique for lookups.
    if (FindTuningKey(keys, prefix + std::string(kGunFields.front().name)) != nullptr) continue;
    for (const GunField& field : kGunFields) {
      if (field.burstOnly && !FiresBursts(row)) continue;
      keys.push_back({prefix + std::string(field.name), field.kind, field.least, field.most,
                      AsWritten(field.get(row)), row.kind + ": " + std::string(field.meaning)});
    }
  }
  return keys;
}

const TuningKey* FindTuningKey(const std::vector<TuningKey>& keys, std::string_view name) {
  const auto found = std::find_if(keys.begin(), keys.end(),
                                  [&](const TuningKey& key) { return key.name == name; });
  return found != keys.end() ? &*found : nullptr;
}

std::string NearestTuningKey(const std::vector<TuningKey>& keys, std::string_view name) {
  std::string nearest;
  // The limit is three edits or a third of the name's length, whichever is larger; the added one
  // lets the strict test below accept the limit itself. The 17 characters of "gun.shotgun.rnage"
  // allow 5 edits.
  std::size_t best = std::max<std::size_t>(3, name.size() / 3) + 1;
  for (const TuningKey& key : keys) {
    const std::size_t distance = EditDistance(name, key.name);
    if (distance < best) {
      best = distance;
      nearest = key.name;
    }
  }
  return nearest;
}

std::optional<std::string> TuningFault(TuningOverride& change, const std::vector<TuningKey>& keys) {
  const TuningKey* key = FindTuningKey(keys, change.key);
  if (key == nullptr) {
    const std::string nearest = NearestTuningKey(keys, change.key);
    return "unknown key \"" + change.key + "\"" +
           (nearest.empty() ? std::string(" (gunrush --list-keys lists them)")
                            : " (did you mean \"" + nearest + "\"?)");
  }
  // NaN ends here for whole-number keys, as it equals nothing, itself included; infinity passes
  // and is caught by the range test.
  if (key->kind == TuningValueKind::kWhole && change.value != std::floor(change.value)) {
    return "\"" + change.key + "\" takes a whole number, not " + TuningNumberText(change.value);
  }
  // Written as a negated "inside" test so that NaN, for which both comparisons are false, is
  // refused too.
  if (!(change.value >= key->least && change.value <= key->most)) {
    return "\"" + change.key + "\" = " + TuningNumberText(change.value) + " is out of range (" +
           RangeText(*key) + ")";
  }
  change.shipped = key->shipped;
  return std::nullopt;
}

TuningOverrides LastChangeOfEachKey(const TuningOverrides& changes) {
  TuningOverrides last;
  for (const TuningOverride& change : changes) {
    const auto found = std::find_if(last.begin(), last.end(), [&](const TuningOverride& kept) {
      return kept.key == change.key;
    });
    if (found != last.end()) {
      *found = change;
    } else {
      last.push_back(change);
    }
  }
  return last;
}

bool ApplyTuning(const TuningOverrides& changes, BotTuning& bots, GunTable& guns,
                 std::string& error) {
  for (const TuningOverride& change : changes) {
    const std::string_view key = change.key;
    if (key.starts_with(kBotPrefix)) {
      if (const BotTuningField* field = FindBotField(key.substr(kBotPrefix.size()))) {
        field->Set(bots, change.value);
        continue;
      }
    } else if (key.starts_with(kGunPrefix)) {
      const std::string_view rest = key.substr(kGunPrefix.size());
      // Split at the first dot after the prefix, as field names may hold dots themselves:
      // "Carabine.damage.bot" gives the kind "Carabine" and the field "damage.bot".
      const std::size_t dot = rest.find('.');
      const GunField* field =
          dot != std::string_view::npos ? FindGunField(rest.substr(dot + 1)) : nullptr;
      bool applied = false;
      // Every row of the kind takes the value, not just the first one, whose numbers TuningKeys
      // listed.
      for (GunRow& row : guns) {
        if (field == nullptr || row.kind != rest.substr(0, dot)) continue;
        field->set(row, change.value);
        applied = true;
      }
      if (applied) continue;
    }
    error = "unknown key \"" + change.key + "\"";
    return false;
  }
  return true;
}

}  // namespace gunrush
