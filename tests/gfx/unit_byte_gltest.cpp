#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "engine/gfx/unit_byte.h"

namespace eng::gl {
namespace {

std::uint8_t LroundByte(float channel) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

// Every channel value next to a rounding edge (k + 1/2) / 255, a few units of the last place
// either way, the ends, values outside [0, 1] and random ones: the byte must be lround's.
TEST(UnitToByte, RoundsAsLroundDoesToTheBit) {
  std::vector<float> channels = {0.0f,
                                 -0.0f,
                                 1.0f,
                                 -1.0f,
                                 2.0f,
                                 1e-30f,
                                 -1e-30f,
                                 std::numeric_limits<float>::denorm_min(),
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity()};
  for (int k = 0; k < 255; ++k) {
    float at = (static_cast<float>(k) + 0.5f) / 255.0f;
    for (int i = 0; i < 8; ++i) at = std::nextafter(at, 0.0f);
    for (int i = 0; i < 16; ++i) {
      channels.push_back(at);
      at = std::nextafter(at, 1.0f);
    }
  }
  std::mt19937 random(11);
  std::uniform_real_distribution<float> unit(-0.1f, 1.1f);
  for (int i = 0; i < 100000; ++i) channels.push_back(unit(random));
  for (const float channel : channels) {
    ASSERT_EQ(UnitToByte(channel), LroundByte(channel)) << channel;
  }
}

TEST(UnitToByte, NotANumberIsZero) {
  EXPECT_EQ(UnitToByte(std::numeric_limits<float>::quiet_NaN()), 0);
}

}  // namespace
}  // namespace eng::gl
