/*
 * Exercises replicated text, one-time results and the session runner with no connection at all.
 * Misuse shows in different ways: early access to a text throws, a bad start completes at once
 * with a reason, and a spawn without a running host gives an expired pointer.
 */
#include "net/network_object.h"

#include <gtest/gtest.h>

#include "net/pending.h"
#include "net/session_runner.h"

TEST(ReplicatedText, AccessBeforeSpawnRaisesTheErrorThatNamesTheProperty) {
  net::ReplicatedText games("LumoGameDataSync", "_GamesData");
  try {
    (void)games.Get();
    FAIL() << "no error";
  } catch (const net::PropertyAccessError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("LumoGameDataSync"), std::string::npos);
    EXPECT_NE(message.find("_GamesData"), std::string::npos);
    EXPECT_NE(message.find("once the object has been spawned"), std::string::npos);
  }
  EXPECT_THROW(games.Set("[1,2]"), net::PropertyAccessError);
  // An object its runner has let go reads as not spawned.
  auto gone = std::make_shared<net::NetworkObject>(
      nullptr, net::ObjectInfo{1, "Match", 0, {}, {{"LumoGameDataSync", "_GamesData"}}},
      net::PlayerRef{1});
  // The object has a null runner: binding to it works, but reading still throws.
  games.Bind(gone);
  EXPECT_THROW(games.Get(), net::PropertyAccessError);
  EXPECT_THROW(gone->GetText("_GamesData"), net::PropertyAccessError);
  // The object is not spawned either, yet the unknown name is what gets reported, so names are
  // checked first.
  EXPECT_THROW(gone->GetText("Other"), std::invalid_argument) << "a name the template lacks";
}

TEST(Pending, CompletesOnceAndRunsEveryCallback) {
  net::Pending<int> pending;
  std::vector<int> seen;
  pending.Then([&](int v) { seen.push_back(v); });
  EXPECT_FALSE(pending.IsDone());
  pending.Complete(3);
  pending.Complete(4);
  // Added after completion, this runs at once with the first value: 3 gives 30, and the later 4 is
  // ignored.
  pending.Then([&](int v) { seen.push_back(v * 10); });
  EXPECT_EQ(seen, (std::vector{3, 30}));
  EXPECT_EQ(pending.Value(), 3);
}

TEST(SessionRunner, RefusesBadStartArgumentsAtOnce) {
  net::SessionRunner runner(net::RunnerTemplate{});
  net::StartGameArgs args;
  args.playerCount = 0;
  auto start = runner.StartGame(args);
  ASSERT_TRUE(start.IsDone());
  EXPECT_EQ(start.Value().shutdownReason, net::ShutdownReason::INVALID_ARGUMENTS);
  EXPECT_FALSE(runner.IsRunning());
  EXPECT_TRUE(runner.Spawn("Match", {}).expired()) << "only a running host spawns";
  auto done = runner.Shutdown();
  EXPECT_TRUE(done.IsDone());
}
