// Players of the shared games service end to end: tallino bots on data folders of their own
// sign in to a real tallino-server, play ranked rounds it deals and checks, and see each other
// on its boards, across restarts of the clients and of the server.
#include <filesystem>
#include <fstream>
#include <regex>

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/match/bot_process.h"
#include "tests/server/games/games_client.h"
#include "tests/server/server_process.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A TCP port nobody listens on now, so a restarted server can take the same one.
std::uint16_t FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}

class SharedBoards : public testing::Test {
 protected:
  void SetUp() override {
    base_ =
        fs::path(testing::TempDir()) /
        ("players_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(base_);
    fs::create_directories(base_);
    // The small fixture's games, in rounds of 3 s.
    json config = json::parse(std::ifstream(TALLINO_FIXTURES "/small-config.json"));
    config["Level0_duration"] = 3;
    std::ofstream(base_ / "config.json") << config.dump();
    httpPort_ = FreePort();
    StartServer();
  }
  void TearDown() override {
    server_.reset();
    fs::remove_all(base_);
  }
  void StartServer() {
    server_.reset();
    server_ = std::make_unique<ServerProcess>(std::vector<std::string>{
        "--http-port", std::to_string(httpPort_), "--config", (base_ / "config.json").string(),
        "--db", (base_ / "games.db").string()});
    api_ = std::make_unique<GamesClient>(httpPort_);
  }
  std::unique_ptr<BotProcess> Bot(const std::string& folder, const std::string& name = {}) {
    std::vector<std::string> args{"--headless",  "--bot",
                                  "--bot-delay", "0.2",
                                  "--mode",      "train",
                                  "--level",     "0",
                                  "--config",    (base_ / "config.json").string(),
                                  "--data-dir",  (base_ / folder).string(),
                                  "--games-url", "http://127.0.0.1:" + std::to_string(httpPort_)};
    if (!name.empty()) args.insert(args.end(), {"--name", name});
    return std::make_unique<BotProcess>(TALLINO_PROGRAM, args);
  }
  // The score the bot printed for its round.
  static std::int64_t ScoreOf(BotProcess& bot) {
    std::smatch match;
    const std::string out = bot.Out();
    EXPECT_TRUE(std::regex_search(out, match, std::regex(R"(score (\d+))"))) << out << bot.Err();
    return match.empty() ? -1 : std::stoll(match[1]);
  }
  std::string TokenOf(const std::string& folder) {
    return json::parse(std::ifstream(base_ / folder / "games-account.json"))["token"];
  }
  // The level-0 high-score board as the player of that folder sees it.
  json BoardFor(const std::string& folder) {
    return api_->Get("/v1/boards/high-score?level=0", TokenOf(folder)).body;
  }

  fs::path base_;
  std::uint16_t httpPort_ = 0;
  std::unique_ptr<ServerProcess> server_;
  std::unique_ptr<GamesClient> api_;
};

using Rows = std::vector<std::pair<std::string, std::int64_t>>;

Rows EntriesOf(const json& board) {
  Rows rows;
  for (const json& row : board["entries"]) rows.emplace_back(row["name"], row["score"]);
  return rows;
}

TEST_F(SharedBoards, TwoPlayersSeeEachOtherInOrderAcrossRestarts) {
  auto ada = Bot("a", "Ada");
  auto bob = Bot("b", "Bob");
  ASSERT_EQ(ada->Wait(), 0) << ada->Err();
  ASSERT_EQ(bob->Wait(), 0) << bob->Err();
  const std::int64_t adaScore = ScoreOf(*ada), bobScore = ScoreOf(*bob);
  ASSERT_GT(adaScore, 0);
  ASSERT_GT(bobScore, 0);
  EXPECT_NE(ada->Err().find("ranked, score " + std::to_string(adaScore)), std::string::npos)
      << ada->Err();
  Rows expected = adaScore >= bobScore ? Rows{{"Ada", adaScore}, {"Bob", bobScore}}
                                       : Rows{{"Bob", bobScore}, {"Ada", adaScore}};
  if (adaScore == bobScore) expected = {{"Bob", bobScore}, {"Ada", adaScore}};
  for (const char* folder : {"a", "b"}) EXPECT_EQ(EntriesOf(BoardFor(folder)), expected) << folder;
  EXPECT_EQ(BoardFor("a")["me"]["name"], "Ada");
  EXPECT_EQ(BoardFor("b")["me"]["name"], "Bob");

  // The server restarts; Ada plays again as herself, from her folder, without a name.
  StartServer();
  for (const char* folder : {"a", "b"}) EXPECT_EQ(EntriesOf(BoardFor(folder)), expected) << folder;
  auto again = Bot("a");
  ASSERT_EQ(again->Wait(), 0) << again->Err();
  const std::int64_t best = std::max(adaScore, ScoreOf(*again));
  const json board = BoardFor("b");
  ASSERT_EQ(board["entries"].size(), 2u) << board;
  Rows now = EntriesOf(board);
  std::sort(now.begin(), now.end());
  EXPECT_EQ(now, (Rows{{"Ada", best}, {"Bob", bobScore}}));
}

TEST_F(SharedBoards, AResultTheServerMissedIsDeliveredOnTheNextRun) {
  auto ada = Bot("a", "Ada");
  ASSERT_TRUE(ada->WaitForLog("Games service: dealt round")) << ada->Err();
  // The server goes away mid-round: the result waits in the outbox.
  server_.reset();
  ASSERT_EQ(ada->Wait(), 0) << ada->Err();
  const std::int64_t missed = ScoreOf(*ada);
  const json outbox = json::parse(std::ifstream(base_ / "a" / "games-outbox.json"));
  ASSERT_EQ(outbox["results"].size(), 1u) << outbox;

  StartServer();
  auto again = Bot("a");
  ASSERT_TRUE(again->WaitForLog("Games service: round 1 ranked")) << again->Err();
  ASSERT_EQ(again->Wait(), 0) << again->Err();
  EXPECT_EQ(BoardFor("a")["me"]["score"], std::max(missed, ScoreOf(*again)));
  EXPECT_TRUE(json::parse(std::ifstream(base_ / "a" / "games-outbox.json"))["results"].empty());
}

}  // namespace
