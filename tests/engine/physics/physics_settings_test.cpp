/*
 * Checks how a JSON section becomes PhysicsSettings, and that a section it cannot accept is
 * refused with a message naming the cause. Each test hands ParsePhysicsSettings a section, a
 * settings object and an error string, then looks at the result, the fields or the message. One
 * test carries the parsed settings on into a World, to see them reach the clock and the layer
 * checks of PhysicsWorld.
 */
#include "engine/physics/physics_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"

namespace eng {
namespace {

using nlohmann::json;

TEST(PhysicsSettings, AnEmptySectionKeepsTheDefaults) {
  PhysicsSettings settings;
  std::string error;
  ASSERT_TRUE(ParsePhysicsSettings(json::object(), settings, error)) << error;
  EXPECT_EQ(settings.gravity, Vec3(0, -9.81f, 0));
  EXPECT_FALSE(settings.fixedTimestep.has_value());
  EXPECT_FALSE(settings.queriesHitTriggers);
  for (int a = 0; a < kLayerCount; ++a) {
    for (int b = 0; b < kLayerCount; ++b) ASSERT_TRUE(settings.LayersCollide(a, b));
  }
}

// The checks ask for pairs in the reverse of the order listed: 0 lists 11, 12 lists 8 and 2 lists
// 9. Layers 0 and 8 both collide with 2 but not with each other, and a layer does not collide with
// itself unless its own list says so.
TEST(PhysicsSettings, ALayerListCollidesOnlyTheListedPairsBothWays) {
  PhysicsSettings settings;
  std::string error;
  const json section = json::parse(R"({
    "gravity": [0, -20, 0], "fixedTimestep": 0.01, "queriesHitTriggers": true,
    "layerCollisions": {"0": [2, 11], "2": [0, 8, 9, 10], "12": [8]}
  })");
  ASSERT_TRUE(ParsePhysicsSettings(section, settings, error)) << error;
  EXPECT_EQ(settings.gravity, Vec3(0, -20, 0));
  EXPECT_FLOAT_EQ(settings.fixedTimestep.value(), 0.01f);
  EXPECT_TRUE(settings.queriesHitTriggers);
  EXPECT_TRUE(settings.LayersCollide(11, 0));
  EXPECT_TRUE(settings.LayersCollide(8, 12));
  EXPECT_TRUE(settings.LayersCollide(9, 2));
  EXPECT_FALSE(settings.LayersCollide(0, 8));
  EXPECT_FALSE(settings.LayersCollide(8, 8));
  EXPECT_FALSE(settings.LayersCollide(12, 12));

  World world;
  world.Module<PhysicsWorld>().ApplySettings(settings);
  EXPECT_FLOAT_EQ(world.GetTime().FixedDeltaTime(), 0.01f);
  EXPECT_FALSE(world.Module<PhysicsWorld>().LayersCollide(0, 8));
}

// Bit b of row a means that layer a collides with b. 5 is binary 101, so layer 0 meets 0 and 2,
// and the 1 in row 2 answers it; rows left out collide with nothing. In [2, 0] row 0 claims layer
// 1, but row 1 does not claim layer 0.
TEST(PhysicsSettings, AMatrixMustBeSymmetric) {
  PhysicsSettings settings;
  std::string error;
  ASSERT_TRUE(
      ParsePhysicsSettings(json::parse(R"({"layerCollisionMatrix": [5, 0, 1]})"), settings, error))
      << error;
  EXPECT_TRUE(settings.LayersCollide(0, 2));
  EXPECT_TRUE(settings.LayersCollide(0, 0));
  EXPECT_FALSE(settings.LayersCollide(1, 1));
  EXPECT_FALSE(settings.LayersCollide(3, 3));
  EXPECT_FALSE(
      ParsePhysicsSettings(json::parse(R"({"layerCollisionMatrix": [2, 0]})"), settings, error));
  EXPECT_NE(error.find("layer 0 collides with 1"), std::string::npos) << error;
}

struct BadSection {
  const char* text;
  const char* mentions;
};

class PhysicsSettingsErrors : public testing::TestWithParam<BadSection> {};

TEST_P(PhysicsSettingsErrors, AreRefusedNamingTheFieldAndChangeNothing) {
  PhysicsSettings settings;
  // No case supplies this gravity. The case with a valid gravity and a zero fixedTimestep would
  // overwrite it if fields were stored before the whole section had been checked.
  settings.gravity = {1, 2, 3};
  std::string error;
  EXPECT_FALSE(ParsePhysicsSettings(json::parse(GetParam().text), settings, error));
  EXPECT_NE(error.find(GetParam().mentions), std::string::npos) << error;
  EXPECT_EQ(settings.gravity, Vec3(1, 2, 3));
}

INSTANTIATE_TEST_SUITE_P(
    Physics, PhysicsSettingsErrors,
    testing::Values(BadSection{R"({"gravity": [0, -9.81]})", "gravity"},
                    BadSection{R"({"gravity": [0, 1, 2], "fixedTimestep": 0})", "fixedTimestep"},
                    BadSection{R"({"fixedTimestep": "fast"})", "fixedTimestep"},
                    BadSection{R"({"queriesHitTriggers": 1})", "queriesHitTriggers"},
                    BadSection{R"({"layerCollisions": {"32": [1]}})", "\"32\""},
                    BadSection{R"({"layerCollisions": {"1": [40]}})", "layer 1"},
                    BadSection{R"({"layerCollisions": {"1": 3}})", "layer 1"},
                    BadSection{R"({"layerCollisions": [[1, 2]]})", "layerCollisions"},
                    BadSection{R"({"layerCollisionMatrix": [-1]})", "row 0"},
                    BadSection{R"({"layerCollisionMatrix": [1, 8589934592]})", "row 1"},
                    BadSection{R"({"layerCollisions": {}, "layerCollisionMatrix": []})", "either"},
                    BadSection{R"({"gravty": [0, -9.81, 0]})", "gravty"},
                    BadSection{R"([1, 2])", "object"}));

}  // namespace
}  // namespace eng
