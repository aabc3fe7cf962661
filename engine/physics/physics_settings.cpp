/*
 * Turns a JSON section into PhysicsSettings, refusing unknown fields and values out of range with
 * a message. ParsePhysicsSettings fills a local object and assigns it to `out` only at the end, so
 * a failed parse leaves the caller's settings as they were. Layer collisions come either as lists
 * of partners or as an array of bit masks; both forms replace the default table and both yield a
 * symmetric one.
 */
#include "engine/physics/physics_settings.h"

#include <cmath>
#include <string_view>

#include "engine/content/field_codec.h"

namespace eng {
namespace {

using nlohmann::json;

constexpr float kMaxFixedTimestep = 1.0f;

// At most two digits are accepted, so `value` cannot pass 99 and needs no overflow check. "07"
// reads as 7, while "-1" and "40" are refused, and `layer` is written only on success.
bool ParseLayerIndex(std::string_view text, int& layer) {
  if (text.empty() || text.size() > 2) return false;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value >= kLayerCount) return false;
  layer = value;
  return true;
}

bool ReadLayerList(const json& section, PhysicsSettings& settings, std::string& error) {
  if (!section.is_object()) {
    error = "field \"layerCollisions\": expected an object from layer numbers to layer lists";
    return false;
  }
  // Clearing first makes the lists the full statement of what collides: a pair not named is off,
  // and an empty object turns every pair off.
  settings.layerMasks.fill(0);
  for (const auto& [key, partners] : section.items()) {
    int layer = 0;
    if (!ParseLayerIndex(key, layer)) {
      error = "field \"layerCollisions\": \"" + key + "\" is not a layer number from 0 to 31";
      return false;
    }
    const std::string where = "field \"layerCollisions\", layer " + key;
    if (!partners.is_array()) {
      error = where + ": expected an array of layer numbers";
      return false;
    }
    for (const auto& partner : partners) {
      if (!partner.is_number_integer() || partner.get<long long>() < 0 ||
          partner.get<long long>() >= kLayerCount) {
        error = where + ": expected layer numbers from 0 to 31";
        return false;
      }
      // Naming a pair from one side is enough, as both rows are set: {"3": [5]} also lets layer 5
      // meet layer 3. Repeats do no harm.
      settings.SetLayersCollide(layer, partner.get<int>(), true);
    }
  }
  return true;
}

bool ReadLayerMatrix(const json& section, PhysicsSettings& settings, std::string& error) {
  if (!section.is_array() || section.size() > static_cast<std::size_t>(kLayerCount)) {
    error = "field \"layerCollisionMatrix\": expected an array of at most 32 bit masks";
    return false;
  }
  // Rows past the end of a short array stay 0 and still count in the symmetry check: [2] alone has
  // layer 0 meet layer 1 but not the reverse, and is refused.
  settings.layerMasks.fill(0);
  for (std::size_t i = 0; i < section.size(); ++i) {
    const json& row = section[i];
    // The parser stores whole numbers from 0 up as unsigned, but a json value built in code may
    // hold them as signed, hence the second test.
    if (!row.is_number_unsigned() && !(row.is_number_integer() && row.get<long long>() >= 0)) {
      error = "field \"layerCollisionMatrix\", row " + std::to_string(i) +
              ": expected a bit mask (a whole number from 0 to 4294967295)";
      return false;
    }
    const auto value = row.get<unsigned long long>();
    if (value > 0xffffffffull) {
      error = "field \"layerCollisionMatrix\", row " + std::to_string(i) +
              ": bit mask wider than 32 layers";
      return false;
    }
    settings.layerMasks[i] = static_cast<std::uint32_t>(value);
  }
  // Starting b at a + 1 compares each pair once and skips the diagonal, which cannot disagree with
  // itself.
  for (int a = 0; a < kLayerCount; ++a) {
    for (int b = a + 1; b < kLayerCount; ++b) {
      if (settings.LayersCollide(a, b) != settings.LayersCollide(b, a)) {
        error = "field \"layerCollisionMatrix\": not symmetric: layer " + std::to_string(a) +
                (settings.LayersCollide(a, b) ? " collides with " : " does not collide with ") +
                std::to_string(b) + " but not the other way round";
        return false;
      }
    }
  }
  return true;
}

}  // namespace

// bitA goes in a's row and stands for layer b, bitB the reverse, so the two rows stay mirrored.
// The & 31 keeps index and shift in range by wrapping: 33 acts as layer 1.
void PhysicsSettings::SetLayersCollide(int a, int b, bool collide) {
  auto& rowA = layerMasks[static_cast<std::size_t>(a & 31)];
  auto& rowB = layerMasks[static_cast<std::size_t>(b & 31)];
  const std::uint32_t bitA = std::uint32_t{1} << (b & 31);
  const std::uint32_t bitB = std::uint32_t{1} << (a & 31);
  if (collide) {
    rowA |= bitA;
    rowB |= bitB;
  } else {
    rowA &= ~bitA;
    rowB &= ~bitB;
  }
}

bool ParsePhysicsSettings(const json& section, PhysicsSettings& out, std::string& error) {
  if (!section.is_object()) {
    error = "expected a JSON object";
    return false;
  }
  PhysicsSettings settings;
  std::string why;
  // Each of the two readers clears the table before filling it, so with both present the second
  // would wipe out the first.
  if (section.contains("layerCollisions") && section.contains("layerCollisionMatrix")) {
    error = "give either \"layerCollisions\" or \"layerCollisionMatrix\", not both";
    return false;
  }
  for (const auto& [key, value] : section.items()) {
    if (key == "gravity") {
      if (!FieldCodec<Vec3>::Read(value, settings.gravity, why) || !settings.gravity.IsFinite()) {
        error = "field \"gravity\": expected an array of 3 numbers";
        return false;
      }
    } else if (key == "fixedTimestep") {
      float step = 0.0f;
      // Negating the accepted range, rather than testing for values outside it, makes a NaN fail
      // as well.
      if (!FieldCodec<float>::Read(value, step, why) ||
          !(step > 0.0f && step <= kMaxFixedTimestep)) {
        error = "field \"fixedTimestep\": expected seconds above 0 and at most 1";
        return false;
      }
      settings.fixedTimestep = step;
    } else if (key == "queriesHitTriggers") {
      if (!FieldCodec<bool>::Read(value, settings.queriesHitTriggers, why)) {
        error = "field \"queriesHitTriggers\": " + why;
        return false;
      }
    } else if (key == "layerCollisions") {
      if (!ReadLayerList(value, settings, error)) return false;
    } else if (key == "layerCollisionMatrix") {
      if (!ReadLayerMatrix(value, settings, error)) return false;
    } else {
      error = "unknown field \"" + key + "\"";
      return false;
    }
  }
  out = settings;
  return true;
}

}  // namespace eng
