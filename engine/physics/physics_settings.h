#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/core/vec3.h"

namespace eng {

inline constexpr int kLayerCount = 32;
// Queries skip layer 2 unless told otherwise: it holds bullets and rockets, which no ground probe
// or look-ahead sweep should see.
inline constexpr std::uint32_t kDefaultQueryMask = ~(std::uint32_t{1} << 2);
inline constexpr std::uint32_t kAllLayers = ~std::uint32_t{0};

// The content's physics settings: gravity, the physics step, whether queries see triggers, and
// which collision layers interact (a symmetric 32 x 32 matrix, every pair on by default).
struct PhysicsSettings {
  Vec3 gravity{0.0f, -9.81f, 0.0f};
  // Seconds per physics step, when the section sets one; otherwise the clock keeps its own.
  std::optional<float> fixedTimestep;
  bool queriesHitTriggers = false;
  // Row i: bit j is set when layers i and j collide.
  std::array<std::uint32_t, kLayerCount> layerMasks = AllCollide();

  static constexpr std::array<std::uint32_t, kLayerCount> AllCollide() {
    std::array<std::uint32_t, kLayerCount> rows{};
    for (auto& row : rows) row = kAllLayers;
    return rows;
  }
  bool LayersCollide(int a, int b) const {
    return ((layerMasks[static_cast<std::size_t>(a & 31)] >> (b & 31)) & 1u) != 0;
  }
  void SetLayersCollide(int a, int b, bool collide);
};

// Reads the "physics" section of the content settings:
//   "gravity": [x, y, z]                 default [0, -9.81, 0]
//   "fixedTimestep": seconds             above 0, at most 1
//   "queriesHitTriggers": bool           default false
//   "layerCollisions": {"0": [2, 11], "2": [0, 8, 9, 10], ...}
//        only the listed pairs collide (both directions); layers not named collide with nothing
//   "layerCollisionMatrix": [32 bit masks, row i = the layers i collides with]
//        must be symmetric; rows not given collide with nothing
// At most one of the two layer forms; any other key is refused. On failure `out` is left as it
// was and `error` names the field.
bool ParsePhysicsSettings(const nlohmann::json& section, PhysicsSettings& out, std::string& error);

}  // namespace eng
