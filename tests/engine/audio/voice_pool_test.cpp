#include "engine/audio/voice_pool.h"

#include <gtest/gtest.h>

namespace eng {
namespace {

TEST(VoicePool, AKindAtItsLimitReplacesItsOwnOldestVoiceAndLeavesTheOthers) {
  VoicePool pool(8);
  const int first = pool.Acquire({1, 2, 10});
  const int second = pool.Acquire({1, 2, 10});
  const int other = pool.Acquire({2, 4, 10});
  EXPECT_EQ(pool.CountOfKind(1), 2);
  // A third of kind 1, at equal priority, takes the older of the two.
  EXPECT_EQ(pool.Acquire({1, 2, 10}), first);
  EXPECT_EQ(pool.Acquire({1, 2, 10}), second);
  EXPECT_EQ(pool.CountOfKind(1), 2);
  EXPECT_TRUE(pool.InUse(other));
  // A weaker request of a kind at its limit is dropped.
  EXPECT_EQ(pool.Acquire({1, 2, 5}), -1);
}

TEST(VoicePool, WithEveryVoiceBusyTheWeakestGivesWayOnlyToAStrongerOrEqualRequest) {
  VoicePool pool(3);
  const int weak = pool.Acquire({1, 8, 20});
  pool.Acquire({2, 8, 50});
  pool.Acquire({3, 8, 60});
  EXPECT_EQ(pool.Acquire({4, 8, 10}), -1);  // weaker than all: dropped
  EXPECT_EQ(pool.Acquire({4, 8, 90}), weak);
  EXPECT_EQ(pool.KindOf(weak), 4);
  EXPECT_EQ(pool.InUseCount(), 3);
  pool.Release(weak);
  EXPECT_EQ(pool.Acquire({5, 8, 0}), weak);  // a free voice goes to anyone
}

}  // namespace
}  // namespace eng
