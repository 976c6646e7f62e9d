// Two-player matches as players have them: tallino bots, headless on real time, meeting through
// a real tallino-server on 127.0.0.1, on a fixture of 40 games a level and 8-second rounds.

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <enet/enet.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>

#include "tests/multiplayer/bot_lines.h"
#include "tests/server/raw_client.h"
#include "tests/server/server_process.h"
#include "tests/support/child_process.h"

namespace fs = std::filesystem;

namespace {

const std::string CONFIG = std::string(TALLINO_FIXTURES) + "/match-config.json";

class Matches : public testing::Test {
 protected:
  void SetUp() override {
    // A stopped server goes at once, with no drain: what the players see of a server gone.
    server = std::make_unique<ServerProcess>(
        std::vector<std::string>{"--link-timeout-ms", "1500", "--drain-timeout", "0"});
    base = fs::path(testing::TempDir()) /
           ("match_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(base);
  }

  // A bot of this mode and level (and room), in a data folder of its own.
  std::unique_ptr<ChildProcess> Bot(const std::string& mode, int level,
                                    const std::string& room = "", double wait = 120,
                                    bool rematch = false) {
    fs::path data = base / std::to_string(bots++);
    fs::create_directories(data);
    std::vector<std::string> args{"--headless",  "--bot",
                                  "--bot-delay", "0.1",
                                  "--mode",      mode,
                                  "--level",     std::to_string(level),
                                  "--config",    CONFIG,
                                  "--data-dir",  data.string(),
                                  "--server",    "127.0.0.1:" + std::to_string(server->Port()),
                                  "--bot-wait",  std::to_string(wait)};
    if (rematch) args.push_back("--rematch");
    if (!room.empty()) {
      args.push_back("--room");
      args.push_back(room);
    }
    return std::make_unique<ChildProcess>(TALLINO_PROGRAM, args);
  }

  std::unique_ptr<ServerProcess> server;
  fs::path base;
  int bots = 0;
};

class MatchAtLevel : public Matches, public testing::WithParamInterface<int> {};

TEST_P(MatchAtLevel, BothPlayTheSameGamesAndEachDecides) {
  auto a = Bot("match", GetParam());
  auto b = Bot("match", GetParam());
  ExpectOneMatch(*a, *b, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Levels, MatchAtLevel, testing::Values(0, 1, 2));

// What an operator's dashboard shows of one match: one session created and filled, its wait for
// an opponent, its length, and every relayed call's time in the server.
TEST_F(Matches, TheMetricsCountTheMatchItsRelaysAndItsLength) {
  auto a = Bot("match", 1);
  auto b = Bot("match", 1);
  ExpectOneMatch(*a, *b, 1);
  const auto value = [](const std::string& metrics, const std::string& sample) {
    return MetricValue(metrics, sample).value_or(-1);
  };
  // Settled once the session's end is counted and every forward it relayed has been flushed.
  std::string metrics;
  for (int i = 0; i < 3000; ++i) {
    metrics = server->Get("/metrics");
    if (value(metrics, "tallino_session_length_seconds_count") == 1 &&
        value(metrics, "tallino_relay_latency_seconds_count") ==
            value(metrics, "tallino_messages_relayed_total"))
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(value(metrics, "tallino_session_length_seconds_count"), 1) << metrics;
  EXPECT_EQ(value(metrics, "tallino_sessions_created_total"), 1) << metrics;
  EXPECT_EQ(value(metrics, "tallino_matches_made_total"), 1);
  EXPECT_EQ(value(metrics, "tallino_time_to_match_seconds_count"), 1);
  EXPECT_EQ(value(metrics, "tallino_time_to_match_seconds_bucket{le=\"+Inf\"}"), 1);
  // The match's games and running scores crossed the relay, each forward timed.
  const double relayed = value(metrics, "tallino_messages_relayed_total");
  EXPECT_GT(relayed, 0);
  EXPECT_EQ(value(metrics, "tallino_relay_latency_seconds_count"), relayed);
  EXPECT_EQ(value(metrics, "tallino_relay_latency_seconds_bucket{le=\"+Inf\"}"), relayed);
  EXPECT_GT(value(metrics, "tallino_relay_latency_seconds_sum"), 0);
  EXPECT_GT(value(metrics, "tallino_received_bytes_total"), 0);
  EXPECT_GT(value(metrics, "tallino_sent_bytes_total"), 0);
}

TEST_F(Matches, FriendsMeetByRoomCode) {
  // A typed 042 pads to itself; the host is whoever asks first.
  auto a = Bot("friend", 1, "042");
  auto b = Bot("friend", 1, "042");
  ExpectOneMatch(*a, *b, 1);
}

TEST_F(Matches, FriendsWhoBothAskForARematchMeetAgain) {
  auto a = Bot("friend", 0, "5150", 120, true);
  auto b = Bot("friend", 0, "5150", 120, true);
  ExpectOneMatch(*a, *b, 0);
  // Two matches each: the second in a session of its own, with the same code.
  for (ChildProcess* bot : {a.get(), b.get()}) {
    std::string log = bot->Err();
    std::size_t first = log.find("MultiplayerManager.CreateMatch match created");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(log.find("MultiplayerManager.CreateMatch match created", first + 1),
              std::string::npos);
    EXPECT_NE(
        log.find("StartMatchmaking in room '5150'", log.find("QuickGameStarter.JoinRoom", first)),
        std::string::npos);
  }
}

TEST_F(Matches, DifferentCodesOrLevelsNeverMeet) {
  const std::string full = "NexaConnector.OnPlayerJoined CheckRoomIsReady, room is full!";
  auto a = Bot("friend", 0, "111", 8);
  auto b = Bot("friend", 0, "222", 8);
  auto c = Bot("friend", 1, "111", 8);
  auto d = Bot("match", 2, "", 8);
  for (ChildProcess* bot : {a.get(), b.get(), c.get(), d.get()}) {
    EXPECT_EQ(bot->Wait(), 1);
    EXPECT_NE(bot->Err().find("NexaConnector.OnPlayerJoined has nothing to do"), std::string::npos)
        << bot->Err();
    EXPECT_EQ(bot->Err().find(full), std::string::npos) << bot->Err();
  }
  // While it waits, a player is told how many wait at its level, itself included.
  EXPECT_TRUE(std::regex_search(a->Err(), std::regex("Players waiting at this level: [1-9]")));
}

TEST_F(Matches, AThirdPlayerNeverJoinsAFullRoom) {
  auto a = Bot("friend", 0, "333");
  auto b = Bot("friend", 0, "333");
  ASSERT_TRUE(a->WaitForText("MultiplayerManager.CreateMatch", 120, true)) << a->Err();
  ASSERT_TRUE(b->WaitForText("MultiplayerManager.CreateMatch", 120, true)) << b->Err();
  auto c = Bot("friend", 0, "333", 6);
  EXPECT_EQ(c->Wait(), 1);
  EXPECT_NE(c->Err().find("NexaConnector.OnPlayerJoined has nothing to do"), std::string::npos)
      << c->Err();
  ExpectOneMatch(*a, *b, 0);
}

TEST_F(Matches, BotsFinishTheirMatchWhileAnotherAddressAttacks) {
  // From 127.0.0.2: forty half-open connects, sessions of its own, and a steady flood.
  ENetAddress local{};
  enet_address_set_host_ip(&local, "127.0.0.2");
  ENetHost* halfOpen = enet_host_create(&local, 40, 1, 0, 0);
  ASSERT_NE(halfOpen, nullptr);
  ENetAddress target{};
  enet_address_set_host_ip(&target, "127.0.0.1");
  target.port = server->Port();
  for (int i = 0; i < 40; ++i) enet_host_connect(halfOpen, &target, 1, 0);
  enet_host_flush(halfOpen);
  std::vector<std::unique_ptr<RawClient>> seats;
  for (int i = 0; i < 4; ++i) {
    net::PropertySet held;
    held.ints = {{"Level", 0}};
    held.texts = {{"Room", "held" + std::to_string(i)}};
    seats.push_back(std::make_unique<RawClient>(server->Port(), "127.0.0.2"));
    seats.back()->Join(held, 2);
  }
  std::atomic<bool> done{false};
  std::thread flood([&] {
    RawClient flooder(server->Port(), "127.0.0.2");
    flooder.Send(net::Hello{});
    while (!done && flooder.Connected()) {
      flooder.Send(net::QueryWaiting{});
      flooder.Poll();
    }
  });
  auto a = Bot("match", 0);
  auto b = Bot("match", 0);
  ExpectOneMatch(*a, *b, 0);
  done = true;
  flood.join();
  enet_host_destroy(halfOpen);
  EXPECT_NE(server->Get("/metrics")
                .find("tallino_refusals_total{kind=\"peer\",reason=\"rate_limited\"} 1\n"),
            std::string::npos);
}

TEST_F(Matches, AKilledOpponentIsGreyedAndTheMatchStillEnds) {
  auto a = Bot("match", 0);
  auto b = Bot("match", 0);
  ASSERT_TRUE(b->WaitForText("NexaConnector OnUpdateScore:", 120, true)) << b->Err();
  a->Kill();
  ASSERT_EQ(b->Wait(), 0) << b->Err();
  std::optional<Line> line = ParseLine(b->Out());
  ASSERT_TRUE(line) << b->Out();
  EXPECT_TRUE(line->opponentLeft) << b->Out();
  EXPECT_EQ(line->won, line->score >= line->opponent);
  // The result card says who left; the server is still there.
  EXPECT_TRUE(std::regex_search(b->Err(), std::regex("MatchEndNotice: .+ left the match")))
      << b->Err();
  EXPECT_EQ(b->Err().find("MatchEndNotice: The connection to the server was lost."),
            std::string::npos);
}

TEST_F(Matches, AStoppedServerLetsBothFinishTheirRounds) {
  auto a = Bot("match", 0);
  auto b = Bot("match", 0);
  ASSERT_TRUE(a->WaitForText("NexaConnector OnUpdateScore:", 120, true)) << a->Err();
  ASSERT_TRUE(b->WaitForText("NexaConnector OnUpdateScore:", 120, true)) << b->Err();
  EXPECT_EQ(server->Stop(), 0);
  for (ChildProcess* bot : {a.get(), b.get()}) {
    ASSERT_EQ(bot->Wait(), 0) << bot->Err();
    std::optional<Line> line = ParseLine(bot->Out());
    ASSERT_TRUE(line) << bot->Out();
    EXPECT_TRUE(line->opponentLeft);
    EXPECT_NE(bot->Err().find("Server down or connection lost"), std::string::npos);
    EXPECT_NE(bot->Err().find("MatchEndNotice: The connection to the server was lost."),
              std::string::npos);
    // Back on "Select" after the round: the bot quits only there.
    EXPECT_NE(bot->Err().find("name='Select'"), std::string::npos);
  }
}

TEST_F(Matches, ADrainingServerLetsTheRoundEndNormallyThenExitsZero) {
  // Nobody is killed here: the server's own link time-out, which a loaded machine keeps.
  server = std::make_unique<ServerProcess>(std::vector<std::string>{});
  auto a = Bot("match", 0);
  auto b = Bot("match", 0);
  ASSERT_TRUE(a->WaitForText("NexaConnector OnUpdateScore:", 120, true)) << a->Err();
  ASSERT_TRUE(b->WaitForText("NexaConnector OnUpdateScore:", 120, true)) << b->Err();
  server->Signal(SIGTERM);
  for (ChildProcess* bot : {a.get(), b.get()}) {
    ASSERT_EQ(bot->Wait(), 0) << bot->Err();
    std::optional<Line> line = ParseLine(bot->Out());
    ASSERT_TRUE(line) << bot->Out();
    EXPECT_FALSE(line->opponentLeft) << bot->Out();
    EXPECT_EQ(bot->Err().find("MatchEndNotice: The connection to the server was lost."),
              std::string::npos);
  }
  EXPECT_EQ(server->WaitFor(120), std::optional<int>(0)) << server->Log();
}

// A friend at another level: never a second room, the host's level offered, the match there.
TEST_F(Matches, ACodeOpenAtAnotherLevelOffersThatLevel) {
  auto host = Bot("friend", 0, "4242");
  ASSERT_TRUE(host->WaitForText("StartGame started successfully", 120, true)) << host->Err();
  fs::path data = base / "friend";
  fs::create_directories(data);
  ChildProcess game(TALLINO_PROGRAM,
                    {"--headless", "--no-first-game", "--config", CONFIG, "--data-dir",
                     data.string(), "--server", "127.0.0.1:" + std::to_string(server->Port()),
                     "--script", std::string(TALLINO_SCRIPTS) + "/friend_other_level.txt"});
  ASSERT_EQ(game.Wait(), 0) << game.Err();
  const std::string log = game.Err();
  EXPECT_EQ(log.find("StartMatchmaking in room '9999'"), std::string::npos) << log;
  EXPECT_EQ(log.find("for level 1"), std::string::npos) << log;
  EXPECT_NE(log.find("StartMatchmaking in room '4242' for level 0"), std::string::npos) << log;
  EXPECT_EQ(log.find("Room created"), std::string::npos) << log;
  EXPECT_EQ(host->Wait(), 0) << host->Err();
}

TEST_F(Matches, AServerThatGoesAwayWhileAPlayerWaitsIsShown) {
  fs::path data = base / "waiting";
  fs::create_directories(data);
  ChildProcess game(TALLINO_PROGRAM,
                    {"--headless", "--no-first-game", "--config", CONFIG, "--data-dir",
                     data.string(), "--server", "127.0.0.1:" + std::to_string(server->Port()),
                     "--script", std::string(TALLINO_SCRIPTS) + "/match_server_gone.txt"});
  ASSERT_TRUE(game.WaitForText("StartGame started successfully", 120, true)) << game.Err();
  EXPECT_EQ(server->Stop(), 0);
  EXPECT_EQ(game.Wait(), 0) << game.Err();
}

}  // namespace
