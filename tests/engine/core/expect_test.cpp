#include "engine/core/expect.h"

#include <gtest/gtest.h>


namespace eng {
namespace {

#if GUNRUSH_GUARDS_ACTIVE

class GuardDeathTest : public ::testing::Test {
 protected:
  GuardDeathTest() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(GuardDeathTest, ABrokenRuleIsNamedWithItsPlaceAndAborts) {
  int checks = 0;
  GR_EXPECT(++checks == 1, "holds");
  EXPECT_EQ(checks, 1);  // evaluated once where guards are on
  EXPECT_DEATH(GR_EXPECT(checks == 2, "the count is two"),
               "broken rule: the count is two\n  expected: checks == 2\n  at .*expect_test.cpp:");
}

#else

TEST(Guard, IsCompiledOutOfReleaseBuilds) {
  int checks = 0;
  GR_EXPECT(++checks == 5, "never evaluated here");
  EXPECT_EQ(checks, 0);
}

#endif

}  // namespace
}  // namespace eng
