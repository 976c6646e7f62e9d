/*
 * Checks the bookkeeping of Event: how often a handler runs, when adding or removing takes effect,
 * and how a Subscription ties a handler to a scope.
 */
#include "engine/event.h"

#include <string>

#include <gtest/gtest.h>

using engine::Event;

TEST(Event, HandlerAddedTwiceRunsTwiceAndRemoveTakesOne) {
  Event<int> event;
  int calls = 0;
  auto handler = [&](int) { ++calls; };
  static int listener;
  event.Add(handler, &listener);
  event.Add(handler, &listener);
  event.Raise(1);
  EXPECT_EQ(calls, 2);
  // Each call takes one handler under the key and returns false once none is left.
  EXPECT_TRUE(event.RemoveKey(&listener));
  event.Raise(1);
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(event.RemoveKey(&listener));
  EXPECT_FALSE(event.RemoveKey(&listener));
  event.Raise(1);
  EXPECT_EQ(calls, 3);
}

TEST(Event, ChangesDuringARaiseAffectTheNextRaise) {
  Event<> event;
  std::string order;
  Event<>::Id second = 0;
  event.Add([&] {
    order += 'a';
    // Takes effect after the running raise: b still runs in the first one. The c added here runs
    // from the second raise on, where yet another c is added but not run, giving "ac".
    event.Remove(second);
    event.Add([&] { order += 'c'; });
  });
  second = event.Add([&] { order += 'b'; });
  event.Raise();
  EXPECT_EQ(order, "ab");
  order.clear();
  event.Raise();
  EXPECT_EQ(order, "ac");
}

TEST(Event, SubscriptionEndsWithItsScopeAndOutlivesTheEvent) {
  int calls = 0;
  engine::Subscription outlives;
  {
    Event<> event;
    {
      auto subscription = event.Subscribe([&] { ++calls; });
      event.Raise();
    }
    event.Raise();
    EXPECT_EQ(calls, 1);
    outlives = event.Subscribe([&] { ++calls; });
    event.Raise();
  }
  EXPECT_EQ(calls, 2);
  outlives.Reset();  // the event is gone: nothing to do, nothing to crash
}
