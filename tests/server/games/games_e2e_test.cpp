// The games service of a real tallino-server on 127.0.0.1 with a real SQLite file: sign-in,
// ranked rounds dealt and checked, forgeries refused with nothing stored, boards, restarts.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/rules/achievement_ids.h"
#include "core/rules/arrangement_solver.h"
#include "core/rules/round_score.h"
#include "server/http_api.h"
#include "services/gpg_slds.h"
#include "tests/server/games/games_client.h"
#include "tests/server/games/postgres_process.h"
#include "tests/server/server_process.h"
#include "tests/server/session_support.h"

using nlohmann::json;

namespace {

// One HTTP request on a connection of its own, sent whole before the constructor returns; its
// answer is read as it comes, and complete when the server closes the connection.
class SentRequest {
 public:
  SentRequest(std::uint16_t port, const std::string& request) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &target.sin_addr);
    sent_ = fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0 &&
            send(fd_, request.data(), request.size(), MSG_NOSIGNAL) ==
                static_cast<ssize_t>(request.size());
  }
  ~SentRequest() {
    if (fd_ >= 0) close(fd_);
  }
  SentRequest(const SentRequest&) = delete;
  SentRequest& operator=(const SentRequest&) = delete;

  static std::string Post(const std::string& path, const json& body, const std::string& token) {
    const std::string text = body.dump();
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(text.size()) +
           "\r\nConnection: close\r\n\r\n" + text;
  }
  static std::string Get(const std::string& path) {
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  }

  bool Sent() const { return sent_; }
  bool Answered() const { return closed_; }
  int Fd() const { return fd_; }
  // Takes what has come, without waiting.
  void Read() {
    char chunk[4096];
    const ssize_t got = recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
    if (got > 0)
      answer_.append(chunk, static_cast<std::size_t>(got));
    else if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
      closed_ = true;
  }
  int Status() const {
    return answer_.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(answer_.c_str() + 9) : -1;
  }
  bool HasHeader(const std::string& line) const {
    return answer_.find("\r\n" + line + "\r\n") < answer_.find("\r\n\r\n");
  }
  std::string Code() const {
    const std::size_t body = answer_.find("\r\n\r\n");
    if (body == std::string::npos) return {};
    const json parsed = json::parse(answer_.substr(body + 4), nullptr, false);
    return parsed.contains("error") ? parsed["error"].value("code", std::string()) : std::string();
  }

 private:
  int fd_ = -1;
  bool sent_ = false;
  bool closed_ = false;
  std::string answer_;
};

// Reads the answers as they come until `done` holds; false if it does not within a generous
// while.
bool ReadUntil(const std::vector<SentRequest*>& requests, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::vector<pollfd> open;
    std::vector<SentRequest*> owners;
    for (SentRequest* request : requests) {
      if (request->Answered()) continue;
      open.push_back(pollfd{request->Fd(), POLLIN, 0});
      owners.push_back(request);
    }
    if (poll(open.data(), open.size(), 100) <= 0) continue;
    for (std::size_t i = 0; i < open.size(); ++i)
      if (open[i].revents != 0) owners[i]->Read();
  }
  return true;
}

// Level 0 rounds last 1 s, so a test can wait for their end; level 1 rounds a minute.
constexpr const char* CONFIG = R"({
  "Level0": [[3,-1,4,-9,7],[7,-4,2,-3,4,-9,14],[12,-2,5,-9,7],[6,-3,3,-9,18]],
  "Level0_duration": 1,
  "Level1": [[3,-1,4,-9,7]],
  "Level1_duration": 60
})";

// The same server on each kind of store: a SQLite file, or a database of a real PostgreSQL
// server that the test starts.
class GamesServer : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("tallino-games-" + std::to_string(::getpid()) + "-" + GetParam() + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
    std::ofstream(folder_ / "config.json") << CONFIG;
    db_ = GetParam() == "Postgres" ? PostgresProcess::Shared().CreateDatabase()
                                   : (folder_ / "games.db").string();
    Start();
  }
  void TearDown() override {
    server_.reset();
    std::filesystem::remove_all(folder_);
  }
  // A server with rate limits high enough for the test's bursts, unless `extra` sets them.
  void Start(const std::vector<std::string>& extra = {}) {
    server_.reset();
    std::vector<std::string> args{
        "--config", (folder_ / "config.json").string(), "--db", db_, "--result-slack-ms", "0"};
    if (extra.empty()) args.insert(args.end(), {"--games-rate", "10000", "--games-burst", "10000"});
    args.insert(args.end(), extra.begin(), extra.end());
    server_ = std::make_unique<ServerProcess>(args);
    api_ = std::make_unique<GamesClient>(server_->HttpPort());
  }

  json SignIn(const std::string& name) {
    const ApiAnswer answer = api_->Post("/v1/players", {{"name", name}});
    EXPECT_EQ(answer.status, 201) << answer.body;
    return answer.body;
  }
  json Deal(const std::string& token, int level = 0) {
    const ApiAnswer answer = api_->Post("/v1/rounds", {{"level", level}}, token);
    EXPECT_EQ(answer.status, 201) << answer.body;
    return answer.body;
  }
  // True answers to the first `count` dealt games, the first with `tenths` left, then one
  // tenth less each; the score they earn.
  static json Solve(const json& round, int count, std::int64_t tenths) {
    json answers = json::array();
    RoundScore score;
    for (int i = 0; i < count; ++i, --tenths) {
      const TokenList game = round["games"][static_cast<std::size_t>(i)].get<TokenList>();
      const std::optional<TokenList> order = ArrangementSolver::Solve(game);
      answers.push_back({{"tokens", *order}, {"tenths", tenths}});
      score.Right(AnswerScore(round["level"].get<int>(), tenths));
    }
    return json{{"answers", answers}, {"wrong", json::array()}, {"score", score.Value()}};
  }
  static std::string ResultPath(const json& round) {
    return "/v1/rounds/" + std::to_string(round["round"].get<std::int64_t>()) + "/result";
  }
  // Posts the result once the round has ended by the server's clock; a post before is refused
  // as too early and changes nothing.
  ApiAnswer PostWhenOver(const json& round, const json& result, const std::string& token) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      ApiAnswer answer = api_->Post(ResultPath(round), result, token);
      if (answer.Code() != "too_early" || std::chrono::steady_clock::now() > deadline)
        return answer;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  std::vector<std::pair<std::string, std::int64_t>> Entries(const json& board) {
    std::vector<std::pair<std::string, std::int64_t>> rows;
    for (const json& row : board["entries"]) rows.emplace_back(row["name"], row["score"]);
    return rows;
  }
  json Board(const std::string& query, const std::string& token = {}) {
    const ApiAnswer answer = api_->Get("/v1/boards/" + query, token);
    EXPECT_EQ(answer.status, 200) << answer.body;
    return answer.body;
  }

  std::filesystem::path folder_;
  std::string db_;
  std::unique_ptr<ServerProcess> server_;
  std::unique_ptr<GamesClient> api_;
};

using Rows = std::vector<std::pair<std::string, std::int64_t>>;

TEST_P(GamesServer, PlayersSignInRankedRoundsCountAndBoardsOrderThem) {
  const json ada = SignIn("Ada");
  const json bob = SignIn("ada");
  EXPECT_EQ(ada["name"], "Ada");
  EXPECT_EQ(bob["name"], "ada 2");
  EXPECT_EQ(ada["token"].get<std::string>().size(), 64u);
  EXPECT_EQ(api_->Get("/v1/players/me", ada["token"]).body["name"], "Ada");
  // The server keeps no token and logs none.
  EXPECT_EQ(server_->Log().find(ada["token"].get<std::string>()), std::string::npos);

  const json adaRound = Deal(ada["token"]);
  EXPECT_EQ(adaRound["duration"], 1);
  EXPECT_EQ(adaRound["games"].size(), 4u);
  const json adaResult = Solve(adaRound, 2, 9);  // 10 + 9
  ApiAnswer accepted = PostWhenOver(adaRound, adaResult, ada["token"]);
  ASSERT_EQ(accepted.status, 200) << accepted.body;
  EXPECT_EQ(accepted.body["score"], 19);
  EXPECT_EQ(accepted.body["best"], 19);
  EXPECT_EQ(accepted.body["achievements"], json::array({"achievement_babys_first_points"}));

  const json bobRound = Deal(bob["token"]);
  ASSERT_EQ(PostWhenOver(bobRound, Solve(bobRound, 3, 10), bob["token"]).status, 200);  // 30

  EXPECT_EQ(Entries(Board("high-score?level=0")), (Rows{{"ada 2", 30}, {"Ada", 19}}));
  const json mine = Board("high-score?level=0&span=day", ada["token"]);
  EXPECT_EQ(mine["me"], (json{{"rank", 2}, {"name", "Ada"}, {"score", 19}}));
  EXPECT_EQ(mine["around"].size(), 2u);
  EXPECT_EQ(mine["around"][0]["name"], "ada 2");
  EXPECT_TRUE(Board("high-score?level=1").at("entries").empty());
  EXPECT_TRUE(Board("total-matches?level=0&span=week").at("entries").empty());

  // The server stops between a deal and its result, and everything survives the restart.
  const json dealtBefore = Deal(ada["token"]);
  Start();
  EXPECT_EQ(Entries(Board("high-score?level=0")), (Rows{{"ada 2", 30}, {"Ada", 19}}));
  ApiAnswer afterRestart = PostWhenOver(dealtBefore, Solve(dealtBefore, 4, 10), ada["token"]);
  ASSERT_EQ(afterRestart.status, 200) << afterRestart.body;
  EXPECT_EQ(Entries(Board("high-score?level=0")), (Rows{{"Ada", 38}, {"ada 2", 30}}));
  const ApiAnswer achievements = api_->Get("/v1/achievements", ada["token"]);
  EXPECT_EQ(achievements.body["achievements"].size(), 2u);
}

TEST_P(GamesServer, ForgeriesAreRefusedWithTheirCodeAndNothingStored) {
  const json ada = SignIn("Ada");
  const json bob = SignIn("Bob");
  const std::string token = ada["token"];
  const json round = Deal(token);
  const json honest = Solve(round, 2, 9);

  // The first number and the result change places: 3 + 4 = 7 becomes 7 + 4 = 3.
  json falseEquation = honest;
  TokenList swapped = honest["answers"][0]["tokens"].get<TokenList>();
  std::swap(swapped.front(), swapped.back());
  ASSERT_FALSE(ArrangementSolver::IsTrue(swapped));
  falseEquation["answers"][0]["tokens"] = swapped;
  json otherTiles = honest;
  otherTiles["answers"][0]["tokens"] = json::array({2, -1, 5, 7});
  json fasterThanTime = honest;
  fasterThanTime["answers"][1]["tenths"] = 10;  // more left than at the answer before
  json wrongScore = honest;
  wrongScore["score"] = honest["score"].get<int>() + 1;
  struct Case {
    const char* what;
    json result;
    std::string token;
    int status;
    const char* code;
  };
  const std::vector<Case> cases = {
      {"a false equation", falseEquation, token, 422, "false_equation"},
      {"an arrangement of other tokens", otherTiles, token, 422, "not_the_games_tokens"},
      {"time that grows", fasterThanTime, token, 422, "time_grew"},
      {"a score the answers do not earn", wrongScore, token, 422, "score_mismatch"},
      {"another player's token", honest, bob["token"], 403, "not_your_round"},
      {"no player's token", honest, std::string(64, 'a'), 401, "unauthorized"},
      {"not a JSON object", "[1,2", token, 400, "bad_json"},
  };
  for (const Case& c : cases) {
    const ApiAnswer answer = api_->Post(ResultPath(round), c.result, c.token);
    EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.body;
    EXPECT_EQ(answer.Code(), c.code) << c.what;
    EXPECT_FALSE(answer.body["error"].value("message", "").empty()) << c.what;
  }
  // More time left than the server's clock allows: a minute-long round posted at once.
  const json minute = Deal(token, 1);
  EXPECT_EQ(api_->Post(ResultPath(minute), Solve(minute, 1, 590), token).Code(), "too_early");

  // A match score the relay never carried.
  const ApiAnswer uncarried =
      api_->Post("/v1/matches/result",
                 {{"session", "nowhere"}, {"player", 1}, {"level", 0}, {"score", 19}}, token);
  EXPECT_EQ(uncarried.status, 422);
  EXPECT_EQ(uncarried.Code(), "not_carried");
  EXPECT_TRUE(Board("total-matches?level=0").at("entries").empty());

  // Each refusal is counted by its reason.
  const std::string metrics = server_->Get("/metrics");
  for (const char* line :
       {"reason=\"false_equation\"} 1", "reason=\"not_the_games_tokens\"} 1",
        "reason=\"too_early\"} 1", "reason=\"not_your_round\"} 1", "reason=\"score_mismatch\"} 1",
        "reason=\"unauthorized\"} 1", "reason=\"not_carried\"} 1"})
    EXPECT_NE(metrics.find(line), std::string::npos) << line;

  // Nothing was stored: the board is empty and the honest result is still taken, once.
  EXPECT_TRUE(Board("high-score?level=0").at("entries").empty());
  ASSERT_EQ(PostWhenOver(round, honest, token).status, 200);
  const ApiAnswer twice = api_->Post(ResultPath(round), honest, token);
  EXPECT_EQ(twice.status, 409);
  EXPECT_EQ(twice.Code(), "already_scored");
  // A replayed round id with a better result: refused, the first result stands.
  const ApiAnswer replayed = api_->Post(ResultPath(round), Solve(round, 4, 10), token);
  EXPECT_EQ(replayed.Code(), "already_scored");
  EXPECT_EQ(Entries(Board("high-score?level=0")), (Rows{{"Ada", 19}}));
  EXPECT_EQ(api_->Post("/v1/rounds/999/result", honest, token).Code(), "no_round");
  EXPECT_NE(server_->Get("/metrics").find("reason=\"already_scored\"} 2"), std::string::npos);
}

TEST_P(GamesServer, SimultaneousPostingsLoseNothing) {
  const std::string token = SignIn("Ada")["token"];
  constexpr int ROUNDS = 6;
  std::vector<json> rounds;
  for (int i = 0; i < ROUNDS; ++i) rounds.push_back(Deal(token));
  // The last round ends last: once it is over, all are.
  ASSERT_EQ(PostWhenOver(rounds.back(), Solve(rounds.back(), 1, 5), token).status, 200);
  std::atomic<int> accepted{0}, refused{0};
  std::vector<std::thread> posters;
  for (int i = 0; i + 1 < ROUNDS; ++i) {
    for (int copy = 0; copy < 2; ++copy) {
      posters.emplace_back([&, i] {
        const ApiAnswer answer =
            api_->Post(ResultPath(rounds[static_cast<std::size_t>(i)]),
                       Solve(rounds[static_cast<std::size_t>(i)], 1, 5 + i), token);
        if (answer.status == 200) ++accepted;
        if (answer.Code() == "already_scored") ++refused;
      });
    }
  }
  for (std::thread& poster : posters) poster.join();
  EXPECT_EQ(accepted.load(), ROUNDS - 1);
  EXPECT_EQ(refused.load(), ROUNDS - 1);
  EXPECT_EQ(Entries(Board("high-score?level=0")), (Rows{{"Ada", 5 + ROUNDS - 2 + 1}}));
  EXPECT_NE(server_->Get("/metrics").find("tallino_games_rounds_scored_total 6"),
            std::string::npos);
}

TEST_P(GamesServer, BadRequestsGetAJsonErrorWithACode) {
  const std::string token = SignIn("Ada")["token"];
  struct Case {
    const char* what;
    ApiAnswer answer;
    int status;
    const char* code;
  };
  const std::vector<Case> cases = {
      {"a name with a control character", api_->Post("/v1/players", {{"name", "Ad\u0001a"}}), 422,
       "bad_name"},
      {"a name too long", api_->Post("/v1/players", {{"name", std::string(21, 'a')}}), 422,
       "bad_name"},
      {"a name that is not text", api_->Post("/v1/players", {{"name", 7}}), 422, "bad_name"},
      {"a body too large", api_->Post("/v1/players", {{"name", std::string(70000, 'a')}}), 413,
       "too_large"},
      {"a deal without a token", api_->Post("/v1/rounds", {{"level", 0}}), 401, "unauthorized"},
      {"a level that does not exist", api_->Post("/v1/rounds", {{"level", 3}}, token), 422,
       "bad_level"},
      {"a level the server has no games for", api_->Post("/v1/rounds", {{"level", 2}}, token), 503,
       "no_levels"},
      {"an unknown board", api_->Get("/v1/boards/fastest?level=0"), 404, "not_found"},
      {"a board without a level", api_->Get("/v1/boards/ranking"), 422, "bad_level"},
      {"an unknown span", api_->Get("/v1/boards/ranking?level=0&span=year"), 422, "bad_span"},
      {"an unknown request", api_->Get("/v1/nothing"), 404, "not_found"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.answer.status, c.status) << c.what << ": " << c.answer.body;
    EXPECT_EQ(c.answer.Code(), c.code) << c.what;
  }
  // Invalid UTF-8 in a body is malformed JSON.
  httplib::Client raw("127.0.0.1", server_->HttpPort());
  const auto invalid = raw.Post("/v1/players", "{\"name\": \"A\xff\"}", "application/json");
  ASSERT_TRUE(invalid);
  EXPECT_EQ(invalid->status, 400);
  EXPECT_NE(invalid->body.find("bad_json"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Stores, GamesServer, ::testing::Values("Sqlite", "Postgres"),
                         [](const auto& info) { return info.param; });

TEST_P(GamesServer, APlayerRenamesAndSignsInOnASecondDeviceWithAOneTimeCode) {
  const json ada = SignIn("Ada");
  SignIn("Bob");
  const ApiAnswer renamed = api_->Post("/v1/players/me/name", {{"name", "Bob"}}, ada["token"]);
  EXPECT_EQ(renamed.body["name"], "Bob 2");
  EXPECT_EQ(api_->Post("/v1/players/me/name", {{"name", ""}}, ada["token"]).Code(), "bad_name");
  const ApiAnswer code = api_->Post("/v1/players/me/codes", json::object(), ada["token"]);
  ASSERT_EQ(code.status, 201) << code.body;
  EXPECT_EQ(code.body["code"].get<std::string>().size(), 10u);
  const ApiAnswer claimed = api_->Post("/v1/players/claim", {{"code", code.body["code"]}});
  ASSERT_EQ(claimed.status, 201) << claimed.body;
  EXPECT_EQ(claimed.body["id"], ada["id"]);
  EXPECT_NE(claimed.body["token"], ada["token"]);
  EXPECT_EQ(api_->Get("/v1/players/me", claimed.body["token"]).body["name"], "Bob 2");
  // A code serves once; a guessed one not at all.
  EXPECT_EQ(api_->Post("/v1/players/claim", {{"code", code.body["code"]}}).Code(), "no_code");
  EXPECT_EQ(api_->Post("/v1/players/claim", {{"code", "0000000000"}}).Code(), "no_code");
  EXPECT_EQ(server_->Log().find(code.body["code"].get<std::string>()), std::string::npos);
}

TEST_P(GamesServer, LimitsRequestsPerAddressAndAnswersOnlyTheGivenOrigins) {
  Start({"--games-rate", "0.5", "--games-burst", "5"});
  int limited = 0;
  for (int i = 0; i < 20; ++i) {
    const ApiAnswer answer = api_->Get("/v1/boards/high-score?level=0");
    if (answer.status == 429) {
      EXPECT_EQ(answer.Code(), "rate_limited");
      ++limited;
    }
  }
  EXPECT_GE(limited, 10);
  EXPECT_NE(server_->Get("/metrics").find("reason=\"rate_limited\"} " + std::to_string(limited)),
            std::string::npos);

  Start(
      {"--games-rate", "10000", "--games-burst", "10000", "--cors-origin", "http://game.example"});
  httplib::Client raw("127.0.0.1", server_->HttpPort());
  const auto allowed = raw.Get("/v1/boards/ranking?level=0", {{"Origin", "http://game.example"}});
  ASSERT_TRUE(allowed);
  EXPECT_EQ(allowed->get_header_value("Access-Control-Allow-Origin"), "http://game.example");
  const auto other = raw.Get("/v1/boards/ranking?level=0", {{"Origin", "http://evil.example"}});
  ASSERT_TRUE(other);
  EXPECT_FALSE(other->has_header("Access-Control-Allow-Origin"));
  const auto preflight = raw.Options(
      "/v1/rounds", {{"Origin", "http://game.example"}, {"Access-Control-Request-Method", "POST"}});
  ASSERT_TRUE(preflight);
  EXPECT_EQ(preflight->status, 204);
  EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Headers").find("Authorization"),
            std::string::npos);
  const auto refused = raw.Options("/v1/rounds", {{"Origin", "http://evil.example"}});
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 403);
}

TEST_P(GamesServer, ServesHttpsWithACertificate) {
  const std::string cert = (folder_ / "cert.pem").string(), key = (folder_ / "key.pem").string();
  const std::string made =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
      "-keyout " +
      key + " -out " + cert + " 2>/dev/null";
  ASSERT_EQ(std::system(made.c_str()), 0);
  Start({"--tls-cert", cert, "--tls-key", key});
  httplib::SSLClient secure("127.0.0.1", server_->HttpPort());
  secure.enable_server_certificate_verification(false);
  const auto signedIn = secure.Post("/v1/players", R"({"name": "Ada"})", "application/json");
  ASSERT_TRUE(signedIn);
  EXPECT_EQ(signedIn->status, 201);
  // Plain HTTP gets no answer from it.
  EXPECT_EQ(api_->Get("/v1/boards/ranking?level=0").status, -1);
}

// A match on the relay: each player joins with a seat claim from the games service, the relay
// carries their running scores, and the server restarts before either posts the result. The
// check still holds, and a seat's result is its own account's alone.
TEST_P(GamesServer, AMatchResultIsCheckedAfterARestartAndOnlyBySeatsAccount) {
  const json ada = SignIn("Ada");
  const json bob = SignIn("Bob");
  const json eve = SignIn("Eve");
  auto ticket = [&](const json& player) {
    const ApiAnswer answer = api_->Post("/v1/matches/tickets", json::object(), player["token"]);
    EXPECT_EQ(answer.status, 201) << answer.body;
    return answer.body.value("ticket", std::string());
  };
  auto properties = [&](const json& player) {
    return net::SessionProperties{
        {"Level", net::SessionProperty(0)},
        {"Room", net::SessionProperty(std::string("7788"))},
        {std::string(net::SEAT_TICKET_PROPERTY), net::SessionProperty(ticket(player))}};
  };
  std::string session, name;
  std::int32_t adaSeat = 0, bobSeat = 0;
  {
    TestPeer host = StartPeer(server_->Port(), properties(ada));
    ASSERT_TRUE(StartAndWait(host));
    TestPeer guest = StartPeer(server_->Port(), properties(bob));
    ASSERT_TRUE(StartAndWait(guest, {host.runner.get()}));
    const std::vector<net::SessionRunner*> both{host.runner.get(), guest.runner.get()};
    ASSERT_TRUE(PumpUntil(both, [&] { return host->ActivePlayers().size() == 2; }));
    auto hosts = host->Spawn("Match", guest->LocalPlayer()).lock();
    ASSERT_TRUE(hosts);
    ASSERT_TRUE(PumpUntil(both, [&] { return guest.journal->spawned.size() == 1; }));
    auto guests = guest->FindObject(hosts->Id()).lock();
    ASSERT_TRUE(guests);
    EXPECT_EQ(hosts->Rpc("ToClient", "REFRESHSCORE:1;40"), net::RpcResult::SENT);
    EXPECT_EQ(guests->Rpc("ToHost", "REFRESHSCORE:1;25"), net::RpcResult::SENT);
    ASSERT_TRUE(PumpUntil(
        both, [&] { return !host.journal->calls.empty() && !guest.journal->calls.empty(); }));
    session = host->SessionId();
    name = host->SessionName();
    EXPECT_EQ(guest->SessionId(), session);
    adaSeat = host->LocalPlayer().id;
    bobSeat = guest->LocalPlayer().id;
  }
  Start();
  auto claim = [&](const json& player, std::int32_t seat, std::int64_t score) {
    return api_->Post("/v1/matches/result",
                      {{"session", session}, {"player", seat}, {"level", 0}, {"score", score}},
                      player["token"]);
  };
  // A session's name may name later sessions too (a friend room's code): it is no session's id.
  ASSERT_FALSE(name.empty());
  ASSERT_NE(name, session);
  EXPECT_EQ(api_->Post("/v1/matches/result",
                       {{"session", name}, {"player", adaSeat}, {"level", 0}, {"score", 40}},
                       ada["token"])
                .Code(),
            "not_carried");
  struct Case {
    const char* what;
    const json& player;
    std::int32_t seat;
    std::int64_t score;
    int status;
    const char* code;
  };
  for (const Case& c : std::vector<Case>{
           {"another account on Ada's seat", eve, adaSeat, 40, 403, "not_your_seat"},
           {"Bob on Ada's seat", bob, adaSeat, 40, 403, "not_your_seat"},
           {"a score the relay did not carry last", ada, adaSeat, 41, 422, "not_carried"},
           {"Ada's own", ada, adaSeat, 40, 200, ""},
           {"Ada's again", ada, adaSeat, 40, 409, "already_scored"},
           {"Bob's own", bob, bobSeat, 25, 200, ""},
       }) {
    const ApiAnswer answer = claim(c.player, c.seat, c.score);
    EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.body;
    EXPECT_EQ(answer.Code(), c.code) << c.what;
  }
  EXPECT_EQ(Entries(Board("total-matches?level=0")), (Rows{{"Bob", 1}, {"Ada", 1}}));
  EXPECT_EQ(Entries(Board("ranking?level=0")), (Rows{{"Ada", 40}, {"Bob", 25}}));
}

// Results for sessions the relay never told of wait for news of them; however many come at once,
// they hold only a share of the HTTP server's threads: a board is answered meanwhile, the others
// are asked to come again, and a stop answers those that wait at once.
TEST_P(GamesServer, WaitingMatchResultsLeaveThreadsForEverythingElse) {
  Start({"--games-rate", "10000", "--games-burst", "10000", "--match-wait-ms", "60000"});
  const std::string token = SignIn("Ada")["token"];
  const std::uint16_t port = server_->HttpPort();
  constexpr std::size_t RESULTS = server::HttpApi::MAX_CONNECTIONS + 8;
  constexpr std::size_t MAY_WAIT = server::HttpApi::MAX_CONNECTIONS / 4;
  std::vector<std::unique_ptr<SentRequest>> results;
  std::vector<SentRequest*> all;
  for (std::size_t i = 0; i < RESULTS; ++i) {
    results.push_back(std::make_unique<SentRequest>(
        port, SentRequest::Post("/v1/matches/result",
                                {{"session", "unknown-" + std::to_string(i)},
                                 {"player", 1},
                                 {"level", 0},
                                 {"score", 10}},
                                token)));
    ASSERT_TRUE(results.back()->Sent());
    all.push_back(results.back().get());
  }
  // Connected after every result was sent: the server takes it after them.
  SentRequest board(port, SentRequest::Get("/v1/boards/high-score?level=0"));
  ASSERT_TRUE(board.Sent());
  all.push_back(&board);
  auto answered = [&](const char* code) {
    return static_cast<std::size_t>(std::count_if(results.begin(), results.end(), [&](auto& r) {
      return r->Answered() && (code == nullptr || r->Code() == code);
    }));
  };
  ASSERT_TRUE(ReadUntil(all, [&] { return board.Answered() || answered(nullptr) == RESULTS; }));
  EXPECT_TRUE(board.Answered()) << "the board waited for every result";
  EXPECT_EQ(board.Status(), 200);
  // No result had waited its whole wait when the board was answered.
  EXPECT_EQ(answered("not_carried"), 0u) << "the board waited for a thread that a result held";

  // The results past the share are answered at once, to be sent again; the others wait.
  std::optional<double> waiting;
  ASSERT_TRUE(ReadUntil(all, [&] {
    waiting = MetricValue(server_->Get("/metrics"), "tallino_games_match_results_waiting");
    return waiting && answered(nullptr) + static_cast<std::size_t>(*waiting) == RESULTS;
  }));
  EXPECT_EQ(*waiting, MAY_WAIT);
  EXPECT_EQ(answered("busy"), RESULTS - MAY_WAIT);
  EXPECT_EQ(MetricValue(server_->Get("/metrics"), "tallino_games_refusals_total{reason=\"busy\"}"),
            RESULTS - MAY_WAIT);

  // A stop holds for none of them: those that wait are asked to come again too.
  EXPECT_EQ(server_->Stop(), 0);
  ASSERT_TRUE(ReadUntil(all, [&] { return answered(nullptr) == RESULTS; }));
  for (const auto& result : results) {
    EXPECT_EQ(result->Status(), 503);
    EXPECT_EQ(result->Code(), "busy");
    EXPECT_TRUE(result->HasHeader("Retry-After: 1"));
  }
}

// The server grants from the rules library's list; the game shows a title for each of them.
TEST(GamesRegistration, TheServerGrantsTheGamesOwnAchievements) {
  std::vector<std::string_view> game;
  for (const AchievementInfo& achievement : GameRegistration::ACHIEVEMENTS)
    game.push_back(achievement.id);
  EXPECT_EQ(std::vector<std::string_view>(AchievementIds::ALL.begin(), AchievementIds::ALL.end()),
            game);
}

}  // namespace
