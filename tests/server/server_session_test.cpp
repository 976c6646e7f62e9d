// The server's sessions in-process: a Server on 127.0.0.1 in a thread of the test, raw wire
// clients asking it to start. What is checked is what it decides: join or create, refuse, end.
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "server/local_matchmaker.h"
#include "server/metrics.h"
#include "server/options.h"
#include "server/server.h"
#include "tests/server/raw_client.h"

namespace {

net::PropertySet Level(std::int32_t level) {
  net::PropertySet set;
  set.ints = {{"Level", level}};
  return set;
}

class ServerSessions : public ::testing::Test {
 protected:
  void SetUp() override { Open({}); }
  void TearDown() override { Close(); }

  void Open(const server::Options& base) {
    server::Options options = base;
    options.bind = "127.0.0.1";
    options.port = 0;
    server_ = std::make_unique<server::Server>(options, matchmaker_, metrics_);
    std::string error;
    ASSERT_TRUE(server_->Open(error)) << error;
    stop_ = false;
    thread_ = std::thread([this] { server_->Run(stop_); });
  }

  void Close() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    server_.reset();
  }

  // A new connection that says hello and asks to start; the server's answer.
  std::unique_ptr<RawClient> Start(net::StartResult& result, const net::PropertySet& properties,
                                   std::uint32_t playerCount = 2,
                                   const std::string& sessionName = "") {
    auto client = std::make_unique<RawClient>(server_->Port());
    client->Send(net::Hello{});
    net::StartGame start;
    start.sessionName = sessionName;
    start.lobby = "ranked";
    start.playerCount = playerCount;
    start.properties = properties;
    client->Send(start);
    auto answer = client->WaitFor<net::StartResult>();
    EXPECT_TRUE(answer) << "no answer to the start";
    if (answer) result = *answer;
    return client;
  }

  server::LocalMatchmaker matchmaker_;
  server::Metrics metrics_;
  std::unique_ptr<server::Server> server_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST_F(ServerSessions, EqualPropertiesAndAFreeSeatJoinTheSessionOtherwiseANewOneStarts) {
  net::StartResult first;
  auto host = Start(first, Level(1));
  ASSERT_TRUE(first.ok);
  EXPECT_EQ(first.localPlayer, first.hostPlayer);
  EXPECT_EQ(first.players, std::vector<std::int32_t>{first.localPlayer});

  net::StartResult second;
  auto guest = Start(second, Level(1));
  ASSERT_TRUE(second.ok);
  EXPECT_EQ(second.sessionName, first.sessionName);
  EXPECT_EQ(second.hostPlayer, first.localPlayer);
  EXPECT_NE(second.localPlayer, first.localPlayer);
  EXPECT_EQ(second.players, (std::vector<std::int32_t>{first.localPlayer, second.localPlayer}));
  // Every seat hears of every join, its own first.
  for (std::int32_t player : {first.localPlayer, second.localPlayer}) {
    auto joined = host->WaitFor<net::PlayerJoined>();
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->player, player);
  }

  // The session is full, and another level or more properties are another match.
  for (const net::PropertySet& properties : {Level(1), Level(2), [] {
                                               net::PropertySet more = Level(1);
                                               more.texts = {{"Room", "4242"}};
                                               return more;
                                             }()}) {
    net::StartResult other;
    auto late = Start(other, properties);
    ASSERT_TRUE(other.ok);
    EXPECT_NE(other.sessionName, first.sessionName);
    EXPECT_EQ(other.localPlayer, other.hostPlayer);
    EXPECT_EQ(other.players.size(), 1u);
  }
}

// A friend room's code is taken again by later sessions; the id its players are given never is,
// nor by a session of a later run of the server.
TEST_F(ServerSessions, ALaterSessionUnderTheSameNameHasAnIdOfItsOwn) {
  net::StartResult first;
  auto host = Start(first, Level(7), 2, "5151");
  net::StartResult joined;
  auto guest = Start(joined, Level(7), 2, "5151");
  ASSERT_TRUE(first.ok && joined.ok);
  EXPECT_FALSE(first.sessionId.empty());
  EXPECT_EQ(joined.sessionId, first.sessionId);
  host.reset();
  ASSERT_TRUE(guest->WaitDisconnected());
  std::vector<std::string> ids{first.sessionId};
  auto again = [&] {
    net::StartResult later;
    auto next = Start(later, Level(7), 2, "5151");
    EXPECT_TRUE(later.ok);
    EXPECT_EQ(later.sessionName, "5151");
    for (const std::string& id : ids) EXPECT_NE(later.sessionId, id);
    ids.push_back(later.sessionId);
    return next;
  };
  auto later = again();
  later.reset();
  Close();
  Open({});
  again();
}

TEST_F(ServerSessions, AClosedOrHiddenSessionIsNotJoinedWithoutItsName) {
  // A level each, so that nothing left of one round can be joined in the other.
  struct Case {
    net::SetSessionFlags flags;
    std::int32_t level;
  };
  for (const auto& [flags, level] : {Case{{false, true}, 5}, Case{{true, false}, 6}}) {
    net::StartResult hosted;
    auto host = Start(hosted, Level(level), 3);
    net::StartResult seated;
    auto guest = Start(seated, Level(level), 3);
    ASSERT_TRUE(hosted.ok && seated.ok);
    ASSERT_EQ(seated.sessionName, hosted.sessionName);
    host->Send(flags);
    // The guest hears of the change once the server has made it.
    ASSERT_TRUE(guest->WaitFor<net::SessionFlags>());

    net::StartResult stranger;
    auto other = Start(stranger, Level(level), 3);
    ASSERT_TRUE(stranger.ok);
    EXPECT_NE(stranger.sessionName, hosted.sessionName) << "open " << flags.open;

    // By name, a hidden session with a seat takes the player; a closed one says it is full.
    net::StartResult named;
    auto friendOf = Start(named, Level(level), 3, hosted.sessionName);
    if (flags.open) {
      ASSERT_TRUE(named.ok);
      EXPECT_EQ(named.sessionName, hosted.sessionName);
      EXPECT_EQ(named.players.size(), 3u);
      EXPECT_FALSE(named.visible);
    } else {
      EXPECT_FALSE(named.ok);
      EXPECT_EQ(named.reason, net::ShutdownReason::GAME_IS_FULL);
      EXPECT_TRUE(friendOf->WaitDisconnected());
    }
  }
}

TEST_F(ServerSessions, ANameJoinsItsSessionWhateverThePropertiesUntilItIsFull) {
  net::StartResult hosted;
  auto host = Start(hosted, Level(1), 2, "friends");
  ASSERT_TRUE(hosted.ok);
  EXPECT_EQ(hosted.sessionName, "friends");

  net::StartResult named;
  auto guest = Start(named, Level(9), 2, "friends");
  ASSERT_TRUE(named.ok);
  EXPECT_EQ(named.sessionName, "friends");
  EXPECT_EQ(named.hostPlayer, hosted.localPlayer);

  net::StartResult third;
  auto late = Start(third, Level(1), 2, "friends");
  EXPECT_FALSE(third.ok);
  EXPECT_EQ(third.reason, net::ShutdownReason::GAME_IS_FULL);
}

TEST_F(ServerSessions, TheHostLeavingEndsTheSessionAGuestLeavingFreesItsSeat) {
  net::StartResult hosted;
  auto host = Start(hosted, Level(3));
  net::StartResult seated;
  auto guest = Start(seated, Level(3));
  ASSERT_TRUE(hosted.ok && seated.ok);
  ASSERT_EQ(seated.sessionName, hosted.sessionName);

  guest.reset();
  auto left = host->WaitFor<net::PlayerLeft>();
  ASSERT_TRUE(left);
  EXPECT_EQ(left->player, seated.localPlayer);
  net::StartResult again;
  auto next = Start(again, Level(3));
  ASSERT_TRUE(again.ok);
  EXPECT_EQ(again.sessionName, hosted.sessionName);
  EXPECT_EQ(again.players, (std::vector<std::int32_t>{hosted.localPlayer, again.localPlayer}));
  EXPECT_NE(again.localPlayer, seated.localPlayer);  // a player number is never given twice

  host.reset();
  auto shutdown = next->WaitFor<net::Shutdown>();
  ASSERT_TRUE(shutdown);
  EXPECT_EQ(shutdown->reason, net::ShutdownReason::HOST_LEFT);
  EXPECT_TRUE(next->WaitDisconnected());

  // The ended session is gone from matchmaking: the next player hosts a new one.
  net::StartResult fresh;
  auto newcomer = Start(fresh, Level(3));
  ASSERT_TRUE(fresh.ok);
  EXPECT_NE(fresh.sessionName, hosted.sessionName);
  EXPECT_EQ(fresh.localPlayer, fresh.hostPlayer);
}

TEST_F(ServerSessions, AtItsMaximumOfSessionsTheServerStillFillsTheOnesItHolds) {
  Close();
  server::Options options;
  options.maxSessions = 1;
  Open(options);

  net::StartResult hosted;
  auto host = Start(hosted, Level(1));
  ASSERT_TRUE(hosted.ok);
  net::StartResult refused;
  auto other = Start(refused, Level(2));
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.reason, net::ShutdownReason::MAX_SESSIONS);
  net::StartResult seated;
  auto guest = Start(seated, Level(1));
  ASSERT_TRUE(seated.ok);
  EXPECT_EQ(seated.sessionName, hosted.sessionName);
}

TEST_F(ServerSessions, OneSessionPerConnection) {
  net::StartResult hosted;
  auto host = Start(hosted, Level(1));
  ASSERT_TRUE(hosted.ok);
  net::StartGame again;
  again.lobby = "ranked";
  again.properties = Level(2);
  host->Send(again);
  auto notice = host->WaitFor<net::Notice>();
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->code, net::NoticeCode::ALREADY_IN_SESSION);
  EXPECT_TRUE(host->Connected());
}

}  // namespace
