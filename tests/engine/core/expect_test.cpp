/*
 * Checks that a broken GR_EXPECT rule aborts with a message, and that Event guards its own
 * lifetime this way. GUNRUSH_GUARDS_ACTIVE selects what is built: death tests when it is nonzero,
 * otherwise one test that the checked expression never runs.
 */
#include "engine/core/expect.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/event.h"

namespace eng {
namespace {

#if GUNRUSH_GUARDS_ACTIVE

class GuardDeathTest : public ::testing::Test {
 protected:
  // The threadsafe style starts a fresh process for the dying statement instead of only forking.
  GuardDeathTest() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(GuardDeathTest, ABrokenRuleIsNamedWithItsPlaceAndAborts) {
  int checks = 0;
  GR_EXPECT(++checks == 1, "holds");
  EXPECT_EQ(checks, 1);  // evaluated once where guards are on
  EXPECT_DEATH(GR_EXPECT(checks == 2, "the count is two"),
               "broken rule: the count is two\n  expected: checks == 2\n  at .*expect_test.cpp:");
}

// The callback holds the owning pointer by reference, so it deletes the event while Raise is still
// running.
TEST_F(GuardDeathTest, AnEventDestroyedByItsOwnSubscriberDuringARaise) {
  EXPECT_DEATH(
      {
        auto event = std::make_unique<Event<>>();
        event->Subscribe([&event] { event.reset(); });
        event->Raise();
      },
      "broken rule: an event is not destroyed by one of its own subscribers");
}

// Owned only by a subscriber's capture, so it dies while the event frees its callbacks.
struct RaisesOnTheWayOut {
  Event<>* event = nullptr;
  ~RaisesOnTheWayOut() { event->Raise(); }
};

// After raiser.reset() the captured copy is the last owner, so freeing the callback runs the
// destructor that raises.
TEST_F(GuardDeathTest, AnEventRaisedWhileItIsBeingDestroyed) {
  EXPECT_DEATH(
      {
        auto event = std::make_unique<Event<>>();
        auto raiser = std::make_shared<RaisesOnTheWayOut>();
        raiser->event = event.get();
        event->Subscribe([raiser] {});
        raiser.reset();
        event.reset();
      },
      "broken rule: an event is not raised while it is being destroyed");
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
