/*
 * Supplies the gun table from two sources: rows compiled in, and rows parsed from a JSON document.
 * ParseGunTable walks the list and ReadRow fills one row at a time through a RowReader; the first
 * fault ends the parse, so a caller gets the complete table or nothing. Faults travel upward as
 * text: the failing reader writes the field's name and the reason into a string its caller owns,
 * and each outer level adds its own context in front.
 */
#include "game/weapons/gun_table.h"

#include <nlohmann/json.hpp>

#include "engine/content/json_resource.h"
#include "engine/scene/resource_store.h"
#include "game/weapons/gun_kinds.h"

namespace gunrush {
namespace {

using nlohmann::json;

// Reads one row; each fault names the field.
class RowReader {
 public:
  // Only references are kept, so the JSON object and the fault string must both outlive the
  // reader. Callers check that the value is an object before building one.
  RowReader(const json& row, std::string& field) : row_(row), field_(field) {}

  bool Number(const char* name, float& out) const {
    const json* value = Find(name);
    if (value == nullptr || !value->is_number()) return Fail(name, "expected a number");
    out = value->get<float>();
    return true;
  }
  bool Count(const char* name, int& out, int least) const {
    const json* value = Find(name);
    // The type is tested before the value is fetched, because get throws on a mismatched type such
    // as a string. Values from least to 100000 pass: with a least of 1, 1 is accepted, 0 is
    // refused, and so is 3.0, which the library holds as a float.
    if (value == nullptr || !value->is_number_integer() || value->get<long long>() < least ||
        value->get<long long>() > 100000) {
      return Fail(name, "expected a whole number of at least " + std::to_string(least));
    }
    out = value->get<int>();
    return true;
  }
  bool Text(const char* name, std::string& out) const {
    const json* value = Find(name);
    if (value == nullptr || !value->is_string() || value->get<std::string>().empty()) {
      return Fail(name, "expected a name");
    }
    out = value->get<std::string>();
    return true;
  }
  bool Vector(const char* name, eng::Vec3& out) const {
    const json* value = Find(name);
    // The size test has to come before the indexing: on a const array the library does not check
    // the index, so a shorter list would be read past its end.
    if (value == nullptr || !value->is_array() || value->size() != 3 || !(*value)[0].is_number() ||
        !(*value)[1].is_number() || !(*value)[2].is_number()) {
      return Fail(name, "expected three numbers");
    }
    out = {(*value)[0].get<float>(), (*value)[1].get<float>(), (*value)[2].get<float>()};
    return true;
  }
  const json* Find(const char* name) const {
    const auto found = row_.find(name);
    return found != row_.end() ? &*found : nullptr;
  }
  // Writes the name, its closing quote and the reason; ParseGunTable supplies the opening quote.
  // ReadDamage and ReadPattern cut this text apart at the quote and the colon, so the format must
  // change in all of these places together. The constant false lets a caller return the call
  // directly.
  bool Fail(std::string_view name, const std::string& what) const {
    field_ = std::string(name) + "\": " + what;
    return false;
  }

 private:
  const json& row_;
  std::string& field_;
};

bool ReadProjectile(const RowReader& reader, ProjectileTemplate& out) {
  std::string name;
  if (!reader.Text("projectile", name)) return false;
  if (name == "bullet") {
    out = ProjectileTemplate::kBullet;
  } else if (name == "rocket") {
    out = ProjectileTemplate::kRocket;
  } else if (name == "none") {
    out = ProjectileTemplate::kUnused;
  } else {
    return reader.Fail("projectile", "expected \"bullet\", \"rocket\" or \"none\"");
  }
  return true;
}

bool ReadDamage(const RowReader& reader, GunRow& row) {
  const json* damage = reader.Find("damage");
  if (damage == nullptr || !damage->is_object()) return reader.Fail("damage", "expected an object");
  std::string field;
  const RowReader inner(*damage, field);
  if (!inner.Count("player", row.playerDamage, 0) || !inner.Count("bot", row.botDamage, 0)) {
    // Rebuilds the inner fault under a longer name. The text player": expected a whole number of
    // at least 0 is cut at the quote to give player, and two characters past the colon to give the
    // reason, so the outer field becomes damage.player.
    return reader.Fail("damage." + field.substr(0, field.find('"')),
                       field.substr(field.find(':') + 2));
  }
  return true;
}

bool ReadPattern(const RowReader& reader, FirePattern& pattern) {
  const json* value = reader.Find("pattern");
  // The pattern is optional: a row without one keeps the defaults of FirePattern, a single shot
  // with no spread.
  if (value == nullptr) return true;
  if (!value->is_object()) return reader.Fail("pattern", "expected an object");
  std::string field;
  const RowReader inner(*value, field);
  const auto fail = [&] {
    return reader.Fail("pattern." + field.substr(0, field.find('"')),
                       field.substr(field.find(':') + 2));
  };
  // Find comes first so that an absent field keeps its default, while one that is present but
  // malformed fails the row.
  if (inner.Find("shots") != nullptr && !inner.Count("shots", pattern.shots, 1)) return fail();
  if (inner.Find("spread") != nullptr && !inner.Number("spread", pattern.spread)) return fail();
  if (inner.Find("interval") != nullptr && !inner.Number("interval", pattern.interval)) {
    return fail();
  }
  if (inner.Find("flashEvery") != nullptr && !inner.Count("flashEvery", pattern.flashEvery, 1)) {
    return fail();
  }
  if (pattern.spread < 0.0f || pattern.interval < 0.0f) {
    return reader.Fail("pattern", "spread and interval must not be negative");
  }
  if (const json* offsets = inner.Find("offsets")) {
    if (!offsets->is_array()) return reader.Fail("pattern.offsets", "expected a list");
    for (const json& offset : *offsets) {
      if (!offset.is_array() || offset.size() != 2 || !offset[0].is_number() ||
          !offset[1].is_number()) {
        return reader.Fail("pattern.offsets", "expected pairs of numbers (pitch, yaw)");
      }
      pattern.offsets.push_back({offset[0].get<float>(), offset[1].get<float>()});
    }
  }
  return true;
}

bool ReadRow(const json& value, GunRow& row, std::string& field) {
  if (!value.is_object()) {
    field = "\": expected an object";
    return false;
  }
  const RowReader reader(value, field);
  if (!reader.Text("kind", row.kind)) return false;
  // Checking the name here ties a misspelt kind to its row in the error, instead of leaving it to
  // show up as a null gun from MakeGunOfKind.
  if (!IsGunKind(row.kind)) return reader.Fail("kind", "no gun class \"" + row.kind + "\"");
  // The chain stops at the first failure, so the fault string describes the earliest bad field in
  // this order, not in the document's order.
  return ReadProjectile(reader, row.projectile) && reader.Number("range", row.range) &&
         reader.Number("speed", row.speed) && ReadDamage(reader, row) &&
         reader.Vector("rangeIndicatorScale", row.rangeIndicatorScale) &&
         reader.Text("animation", row.animationName) && reader.Text("model", row.model) &&
         reader.Text("icon", row.icon) && ReadPattern(reader, row.pattern);
}

GunRow Row(const std::string& kind, ProjectileTemplate projectile, float range, float speed,
           int playerDamage, int botDamage, eng::Vec3 scale, std::string animation,
           FirePattern pattern, std::string icon) {
  // The values follow the member order of GunRow, so moving a member there means moving it here.
  // The kind is used twice, as the class name and as the model's name.
  GunRow row{kind,  projectile,           range, speed,           playerDamage,      botDamage,
             scale, std::move(animation), kind,  std::move(icon), std::move(pattern)};
  return row;
}

}  // namespace

const GunTable& StandardGunTable() {
  using P = ProjectileTemplate;
  // Built on the first call and shared by reference afterwards. After the offsets, a pattern lists
  // shots, spread, interval and flashEvery: the submachine gun's 15 shots at 0.05 s put the last
  // one 0.7 s after the first, with flashes at shots 1, 4, 7, 10 and 13.
  static const GunTable table = {
      Row("Shotgun", P::kBullet, 7, 40, 10, 4, {80, 50, 85}, "Long_Shot",
          {{{0, 15},
            {0, 7.5f},
            {0, 0},
            {0, -15},
            {0, -7.5f},
            {10, 10},
            {10, 5},
            {10, 0},
            {10, -5},
            {10, -10}}},
          "0_Shotgun"),
      Row("SubmachineGun", P::kBullet, 8, 80, 13, 6, {40, 50, 90}, "Short_Shot",
          {{}, 15, 10, 0.05f, 3}, "1_SubmachineGun"),
      Row("Carabine", P::kBullet, 8, 50, 38, 15, {20, 50, 85}, "Auto_Shot", {{}, 3, 0, 0.3f, 1},
          "2_Carabine"),
      Row("AutomaticRifle", P::kBullet, 15, 50, 15, 6, {42.5f, 50, 170}, "Auto_Shot",
          {{}, 10, 5, 0.05f, 3}, "3_AutomaticRifle"),
      Row("FlameThrower", P::kUnused, 0, 0, 0, 0, {115, 50, 100}, "Fire_Shot", {},
          "4_FlameThrower"),
      Row("RocketGun", P::kRocket, 20, 20, 100, 100, {50, 50, 245}, "Rocket_Shot", {},
          "5_RocketGun"),
  };
  return table;
}

std::optional<GunTable> ParseGunTable(const json& document, const std::string& file,
                                      std::string& error) {
  const std::string where = file.empty() ? std::string() : file + ": ";
  const auto guns = document.is_object() ? document.find("guns") : document.end();
  // The object test is repeated first because guns may be dereferenced only when it came from a
  // real lookup.
  if (!document.is_object() || guns == document.end() || !guns->is_array() || guns->empty()) {
    error = where + "field \"guns\": expected a list of at least one gun";
    return std::nullopt;
  }
  GunTable table;
  for (std::size_t index = 0; index < guns->size(); ++index) {
    GunRow row;
    std::string field;
    if (!ReadRow((*guns)[index], row, field)) {
      // Rows are counted from zero: a bad speed in the second row reads gun 1: field "speed":
      // expected a number, after the file name if there is one.
      error = where + "gun " + std::to_string(index) + ": field \"" + field;
      return std::nullopt;
    }
    table.push_back(std::move(row));
  }
  return table;
}

void RegisterGunTableResource(eng::ResourceStore& resources) {
  eng::RegisterJsonResource<GunTable>(resources, "gun table", ParseGunTable);
}

}  // namespace gunrush
