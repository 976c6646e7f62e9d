// A community past one machine: several real tallino-servers sharing their matchmaking directory
// in a real Redis started by the test, and tallino bots that each ask a server of their own.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>

#include "tests/multiplayer/bot_lines.h"
#include "tests/server/raw_client.h"
#include "tests/server/redis_process.h"
#include "tests/server/server_process.h"
#include "tests/support/child_process.h"

namespace fs = std::filesystem;

namespace {

const std::string CONFIG = std::string(TALLINO_FIXTURES) + "/match-config.json";
const std::string ROOM_FULL = "NexaConnector.OnPlayerJoined CheckRoomIsReady, room is full!";
const std::string REDIRECTED = "SessionRunner: the seat is on 127.0.0.1:";

class Community : public testing::Test {
 protected:
  void SetUp() override {
    base =
        fs::path(testing::TempDir()) /
        ("community_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(base);
  }

  // A server of the community; a stopped one goes at once unless `drain`.
  ServerProcess& AddServer(bool drain = false) {
    std::vector<std::string> args{"--matchmaker", redis.Url(), "--link-timeout-ms", "1500"};
    if (!drain) args.insert(args.end(), {"--drain-timeout", "0"});
    servers.push_back(std::make_unique<ServerProcess>(args));
    return *servers.back();
  }

  // A bot that asks `server`, named by --server, or with `configured` by the remote
  // configuration's "sessionServer" as a community's players have it.
  std::unique_ptr<ChildProcess> Bot(const ServerProcess& server, const std::string& mode, int level,
                                    const std::string& room = "", double wait = 120,
                                    bool configured = false) {
    fs::path data = base / std::to_string(bots++);
    fs::create_directories(data);
    const std::string address = "127.0.0.1:" + std::to_string(server.Port());
    std::string config = CONFIG;
    if (configured) {
      std::ifstream in(CONFIG);
      nlohmann::json document = nlohmann::json::parse(in);
      document["sessionServer"] = address;
      config = (data / "remote-config.json").string();
      std::ofstream(config) << document.dump();
    }
    std::vector<std::string> args{"--headless",  "--bot",
                                  "--bot-delay", "0.1",
                                  "--mode",      mode,
                                  "--level",     std::to_string(level),
                                  "--config",    config,
                                  "--data-dir",  data.string(),
                                  "--bot-wait",  std::to_string(wait)};
    if (!configured) args.insert(args.end(), {"--server", address});
    if (!room.empty()) args.insert(args.end(), {"--room", room});
    return std::make_unique<ChildProcess>(TALLINO_PROGRAM, args);
  }

  // Players the server's directory counts as waiting at the level, in any room.
  static std::uint32_t Waiting(const ServerProcess& server, int level) {
    RawClient probe(server.Port());
    probe.Send(net::Hello{});
    net::QueryWaiting query;
    query.properties.ints = {{"Level", level}};
    probe.Send(query);
    const auto count = probe.WaitFor<net::WaitingCount>();
    return count ? count->count : 9999;
  }

  // Polls the server's log for a line; false after a minute without it.
  static bool LogShows(const ServerProcess& server, const std::string& text) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (server.Log().find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }

  RedisProcess redis;
  std::vector<std::unique_ptr<ServerProcess>> servers;
  fs::path base;
  int bots = 0;
};

// The second reaches its server through the remote configuration, as a community's players do.
TEST_F(Community, TwoBotsOnTwoServersMeetAndFinish) {
  ServerProcess& one = AddServer();
  ServerProcess& two = AddServer();
  auto a = Bot(one, "match", 1);
  ASSERT_TRUE(a->WaitForText("StartGame started successfully", 120, true)) << a->Err();
  auto b = Bot(two, "match", 1, "", 120, true);
  ExpectOneMatch(*a, *b, 1);
  // The second was sent to the first one's server, which ran the match.
  EXPECT_NE(b->Err().find(REDIRECTED + std::to_string(one.Port())), std::string::npos) << b->Err();
  EXPECT_NE(two.Log().find("session elsewhere"), std::string::npos) << two.Log();
  EXPECT_EQ(two.Log().find("session created"), std::string::npos) << two.Log();
  EXPECT_EQ(MetricValue(two.Get("/metrics"), "tallino_redirects_total"), 1.0);
  EXPECT_EQ(MetricValue(one.Get("/metrics"), "tallino_redirects_total"), 0.0);
}

// The waiting player's listing goes with Redis and is put back once Redis answers again, so a
// player on another server still finds it; the operator sees the outage in the counters.
TEST_F(Community, ARedisOutageIsCountedAndAWaitingPlayerIsListedAgainWhenItEnds) {
  ServerProcess& one = AddServer();
  ServerProcess& two = AddServer();
  const auto metric = [&](const std::string& sample) {
    return MetricValue(one.Get("/metrics"), sample).value_or(-1);
  };
  const std::string connect = "tallino_redis_errors_total{kind=\"connect\"}";
  const std::string command = "tallino_redis_errors_total{kind=\"command\"}";
  const std::string reconnects = "tallino_redis_reconnects_total";
  const auto waitFor = [](const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done() && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return done();
  };
  auto a = Bot(one, "match", 1, "", 300);
  ASSERT_TRUE(a->WaitForText("StartGame started successfully", 120, true)) << a->Err();
  EXPECT_EQ(metric(command), 0);
  EXPECT_EQ(metric(connect), 0);
  redis.Stop();
  // The listing's refresh finds the link gone, then fails to make it again, once a second.
  ASSERT_TRUE(waitFor([&] { return metric(command) >= 1 && metric(connect) >= 1; }))
      << one.Get("/metrics");
  EXPECT_EQ(metric(reconnects), 0);
  redis.Start();
  ASSERT_TRUE(waitFor([&] { return metric(reconnects) >= 1 && Waiting(two, 1) == 1; }))
      << one.Log();
  EXPECT_EQ(metric("tallino_redis_errors_total{kind=\"reply\"}"), 0);
  auto b = Bot(two, "match", 1);
  ExpectOneMatch(*a, *b, 1);
}

TEST_F(Community, AFriendRoomMadeOnOneServerIsJoinedThroughAnother) {
  ServerProcess& one = AddServer();
  ServerProcess& two = AddServer();
  auto host = Bot(one, "friend", 0, "042");
  ASSERT_TRUE(host->WaitForText("StartGame started successfully", 120, true)) << host->Err();
  auto friendBot = Bot(two, "friend", 0, "042");
  ExpectOneMatch(*host, *friendBot, 0);
  EXPECT_NE(friendBot->Err().find(REDIRECTED + std::to_string(one.Port())), std::string::npos)
      << friendBot->Err();
}

TEST_F(Community, AThirdPlayerNeverJoinsAFullRoomAcrossServers) {
  ServerProcess& one = AddServer();
  ServerProcess& two = AddServer();
  ServerProcess& three = AddServer();
  auto a = Bot(one, "friend", 0, "333");
  ASSERT_TRUE(a->WaitForText("StartGame started successfully", 120, true)) << a->Err();
  auto b = Bot(two, "friend", 0, "333");
  ASSERT_TRUE(a->WaitForText("MultiplayerManager.CreateMatch", 120, true)) << a->Err();
  ASSERT_TRUE(b->WaitForText("MultiplayerManager.CreateMatch", 120, true)) << b->Err();
  for (ServerProcess* server : {&two, &three}) {
    auto c = Bot(*server, "friend", 0, "333", 6);
    EXPECT_EQ(c->Wait(), 1);
    EXPECT_NE(c->Err().find("NexaConnector.OnPlayerJoined has nothing to do"), std::string::npos)
        << c->Err();
    EXPECT_EQ(c->Err().find(ROOM_FULL), std::string::npos) << c->Err();
  }
  ExpectOneMatch(*a, *b, 0);
}

TEST_F(Community, AKilledServersListingsVanishAndNewPlayersMeetOnTheOthers) {
  ServerProcess& doomed = AddServer();
  ServerProcess& two = AddServer();
  ServerProcess& three = AddServer();
  auto lonely = Bot(doomed, "match", 2, "", 300);
  ASSERT_TRUE(lonely->WaitForText("StartGame started successfully", 120, true)) << lonely->Err();
  ASSERT_EQ(Waiting(two, 2), 1u);
  doomed.Kill();
  // Within the listings' life its waiting player is gone from every other server's count; no
  // clock is asserted, the wait is on the count.
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (Waiting(three, 2) != 0 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ASSERT_EQ(Waiting(three, 2), 0u);
  auto a = Bot(two, "match", 2);
  auto b = Bot(three, "match", 2);
  ExpectOneMatch(*a, *b, 2);
  lonely->Kill();
}

TEST_F(Community, ADrainingServerEndsItsMatchNormallyRefusesNewSessionsAndExitsZero) {
  ServerProcess& one = AddServer(true);
  ServerProcess& two = AddServer(true);
  auto a = Bot(one, "match", 0);
  ASSERT_TRUE(a->WaitForText("StartGame started successfully", 120, true)) << a->Err();
  auto b = Bot(two, "match", 0);
  ASSERT_TRUE(a->WaitForText("NexaConnector OnUpdateScore:", 120, true)) << a->Err();
  ASSERT_TRUE(b->WaitForText("NexaConnector OnUpdateScore:", 120, true)) << b->Err();
  one.Signal(SIGTERM);
  ASSERT_TRUE(LogShows(one, "draining: no new sessions")) << one.Log();
  // The draining server takes no one; the other goes on making sessions.
  RawClient late(one.Port());
  late.Send(net::Hello{});
  const auto refused = late.WaitFor<net::Refused>();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->reason, net::ShutdownReason::SERVER_STOPPING);
  RawClient next(two.Port());
  net::PropertySet level;
  level.ints = {{"Level", 0}};
  level.texts = {{"Room", ""}};
  EXPECT_TRUE(next.Join(level, 2));
  for (ChildProcess* bot : {a.get(), b.get()}) {
    ASSERT_EQ(bot->Wait(), 0) << bot->Err();
    std::optional<Line> line = ParseLine(bot->Out());
    ASSERT_TRUE(line) << bot->Out();
    EXPECT_FALSE(line->opponentLeft) << bot->Out();
  }
  EXPECT_EQ(one.WaitFor(120), std::optional<int>(0)) << one.Log();
}

}  // namespace
