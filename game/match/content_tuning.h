#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/world_module.h"
#include "game/combatants/bot_tuning.h"
#include "game/weapons/gun_table.h"

namespace eng {
class World;
}

namespace gunrush {

// The numbers of the content a run may change without touching the files, by dotted key:
// "bot.NAME" for a field of Bots.json ("bot.scanRange"), "gun.KIND.FIELD" for a field of a row
// of Guns.json, the row named by its kind and the field by its JSON name ("gun.Shotgun.range",
// "gun.Carabine.damage.bot", "gun.SubmachineGun.pattern.shots"). Pattern fields are offered for
// the rows that fire bursts (more than one shot a pull).
enum class TuningValueKind { kNumber, kWhole };

struct TuningKey {
  std::string name;
  TuningValueKind kind = TuningValueKind::kNumber;
  // The values the key may take, both included.
  double least = 0.0;
  double most = 0.0;
  // The key's value in the content the list was made from.
  double shipped = 0.0;
  std::string meaning;
};

// One change: `key` set to `value`. `shipped` is the content's value, written in when the change
// is checked against the content (TuningFault), for the summaries to show.
struct TuningOverride {
  std::string key;
  double value = 0.0;
  double shipped = 0.0;
};
// Applied in order: a later change of a key wins over an earlier one.
using TuningOverrides = std::vector<TuningOverride>;

// Every key the given content offers, bots' first, then the guns' in table order.
std::vector<TuningKey> TuningKeys(const BotTuning& bots, const GunTable& guns);
const TuningKey* FindTuningKey(const std::vector<TuningKey>& keys, std::string_view name);
// The known key nearest to `name` in spelling (for "did you mean"); empty when none is near.
std::string NearestTuningKey(const std::vector<TuningKey>& keys, std::string_view name);

// One line saying why `change` cannot be made (an unknown key, with the nearest known one; a
// fraction for a whole-number key; a value outside the key's range); nullopt when it can, and
// then `change.shipped` holds the content's value.
std::optional<std::string> TuningFault(TuningOverride& change, const std::vector<TuningKey>& keys);

// One entry per key, at the place of its first change and with its last value.
TuningOverrides LastChangeOfEachKey(const TuningOverrides& changes);

// Makes the changes, in order. False, with the first key that names nothing in `error`, leaving
// the changes before it made.
bool ApplyTuning(const TuningOverrides& changes, BotTuning& bots, GunTable& guns,
                 std::string& error);

// The changes a world's matches play with: the match manager applies them to the content's bot
// numbers and gun table as it loads them. Set before the first scene loads; a world that never
// asks for this module plays the content as shipped.
class ContentTuning : public eng::WorldModule {
 public:
  explicit ContentTuning(eng::World& /*world*/) {}

  TuningOverrides changes;
};

}  // namespace gunrush
