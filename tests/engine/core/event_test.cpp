#include "engine/core/event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace eng {
namespace {

TEST(Event, CallsSubscribersInSubscriptionOrderWithTheSameArguments) {
  Event<const std::string&, int> event;
  std::vector<std::string> calls;
  for (const char* name : {"a", "b", "c"}) {
    event += [&calls, name](const std::string& text, int number) {
      calls.push_back(name + (":" + text) + std::to_string(number));
    };
  }
  event.Raise("x", 1);
  event("y", 2);
  EXPECT_EQ(calls, (std::vector<std::string>{"a:x1", "b:x1", "c:x1", "a:y2", "b:y2", "c:y2"}));
  EXPECT_EQ(event.Count(), 3u);
}

TEST(Event, ByValueArgumentsReachEverySubscriberIntact) {
  // A subscriber taking its argument by value must not leave the next one a moved-from string.
  Event<std::string> event;
  std::vector<std::string> seen;
  event.Subscribe([&seen](std::string text) { seen.push_back(std::move(text)); });
  event.Subscribe([&seen](std::string text) { seen.push_back(std::move(text)); });
  event.Raise("payload");
  EXPECT_EQ(seen, (std::vector<std::string>{"payload", "payload"}));
}

TEST(Event, ReferenceArgumentsLetSubscribersBuildOnEachOther) {
  Event<int&> event;
  event += [](int& value) { value += 1; };
  event += [](int& value) { value *= 10; };
  int value = 2;
  event.Raise(value);
  EXPECT_EQ(value, 30);
}

TEST(Event, RaisingWithoutSubscribersDoesNothing) {
  Event<int> event;
  EXPECT_TRUE(event.Empty());
  event.Raise(1);
  event.Subscribe(nullptr);  // an empty callback is no listener at all
  event.Raise(2);
  EXPECT_TRUE(event.Empty());
  int calls = 0;
  event += [&calls](int) { ++calls; };
  event.Clear();
  event.Raise(3);
  EXPECT_EQ(calls, 0);
}

TEST(Event, SubscriberAddedDuringARaiseWaitsForTheNextOne) {
  Event<> event;
  std::vector<int> calls;
  // Captures small enough to live inside the callback itself: if subscribing moved the list while
  // this callback runs, reading them afterwards would touch freed memory.
  event += [&event, &calls] {
    for (int i = 0; i < 20; ++i) event += [&calls] { calls.push_back(2); };
    calls.push_back(1);
  };
  event.Raise();
  EXPECT_EQ(calls, std::vector<int>{1});
  calls.clear();
  event.Raise();
  ASSERT_EQ(calls.size(), 21u);  // the first one and its 20 from last time; the new 20 wait
  EXPECT_EQ(calls.front(), 1);
  EXPECT_EQ(event.Count(), 41u);
}

TEST(Event, ClearingDuringARaiseStopsItSafely) {
  Event<> event;
  std::vector<int> calls;
  event += [&calls] { calls.push_back(0); };
  event += [&event, &calls] {
    event.Clear();
    event += [&calls] { calls.push_back(9); };  // new after the clear: not this raise's
    calls.push_back(1);
  };
  event += [&calls] { calls.push_back(2); };
  event.Raise();
  EXPECT_EQ(calls, (std::vector<int>{0, 1}));
  calls.clear();
  event.Raise();
  EXPECT_EQ(calls, std::vector<int>{9});
}

TEST(Event, CopiesStartWithoutTheOriginalsListeners) {
  Event<> original;
  int calls = 0;
  original += [&calls] { ++calls; };

  Event<> copy(original);
  EXPECT_TRUE(copy.Empty());
  copy.Raise();
  EXPECT_EQ(calls, 0);

  Event<> assigned;
  int ownCalls = 0;
  assigned += [&ownCalls] { ++ownCalls; };
  assigned = original;
  assigned.Raise();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(ownCalls, 1);  // assignment keeps the target's own listeners

  original.Raise();
  EXPECT_EQ(calls, 1);  // the original is untouched by being copied

  Event<> moved(std::move(original));
  moved.Raise();
  EXPECT_EQ(calls, 2);  // moving, unlike copying, carries the listeners along
}

TEST(EventConnection, EndsTheSubscriptionWhenItGoesAndCanBeMoved) {
  Event<int> event;
  std::vector<int> calls;
  Connection kept;
  {
    Connection scoped = event.Connect([&calls](int value) { calls.push_back(value); });
    EXPECT_TRUE(scoped.Connected());
    event.Raise(1);
    kept = std::move(scoped);  // the subscription follows the handle, not the scope
  }
  event.Raise(2);
  EXPECT_TRUE(kept.Connected());
  kept = event.Connect([&calls](int value) { calls.push_back(-value); });  // ends the first
  event.Raise(3);
  kept.Disconnect();
  event.Raise(4);
  EXPECT_EQ(calls, (std::vector<int>{1, 2, -3}));
  EXPECT_FALSE(kept.Connected());
  EXPECT_TRUE(event.Empty());
  EXPECT_FALSE(event.Connect(nullptr).Connected());
}

TEST(EventConnection, OutlivingItsEventIsHarmless) {
  Connection connection;
  {
    Event<> event;
    connection = event.Connect([] {});
  }
  EXPECT_FALSE(connection.Connected());
  connection.Disconnect();  // and so is ending it, twice over when it goes
}

TEST(EventConnection, DisconnectingDuringARaiseSkipsTheEndedForTheRestOfIt) {
  Event<> event;
  std::vector<std::string> calls;
  Connection self;
  Connection later;
  self = event.Connect([&] {
    calls.push_back("self");
    self.Disconnect();   // its own, while it runs
    later.Disconnect();  // and one the raise has not reached yet
    // A new connection during the raise must neither be called now nor sweep the list the raise
    // is walking.
    event.Subscribe([&calls] { calls.push_back("new"); });
  });
  event.Subscribe([&calls] { calls.push_back("kept"); });
  later = event.Connect([&calls] { calls.push_back("later"); });
  event.Raise();
  EXPECT_EQ(calls, (std::vector<std::string>{"self", "kept"}));
  calls.clear();
  event.Raise();
  EXPECT_EQ(calls, (std::vector<std::string>{"kept", "new"}));
  EXPECT_EQ(event.Count(), 2u);
}

}  // namespace
}  // namespace eng
