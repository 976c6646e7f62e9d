// Players of the shared games service end to end: tallino bots on data folders of their own
// sign in to a real tallino-server, play ranked rounds it deals and checks, and see each other
// on its boards, across restarts of the clients and of the server.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "tests/server/games/games_client.h"
#include "tests/server/games/postgres_process.h"
#include "tests/server/server_process.h"
#include "tests/support/child_process.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// On each kind of store: a SQLite file, or a database of a real PostgreSQL server.
class SharedBoards : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    base_ = fs::path(testing::TempDir()) /
            ("players_" + std::to_string(getpid()) + "_" + GetParam() + "_" +
             std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(base_);
    fs::create_directories(base_);
    // The match fixture's games, in rounds of 3 s.
    json config = json::parse(std::ifstream(TALLINO_FIXTURES "/match-config.json"));
    config["Level0_duration"] = 3;
    std::ofstream(base_ / "config.json") << config.dump();
    httpPort_ = FreeTcpPort();
    db_ = GetParam() == "Postgres" ? PostgresProcess::Shared().CreateDatabase()
                                   : (base_ / "games.db").string();
    StartServer();
  }
  void TearDown() override {
    server_.reset();
    fs::remove_all(base_);
  }
  void StartServer(const std::vector<std::string>& extra = {}) {
    server_.reset();
    std::vector<std::string> args{"--http-port", std::to_string(httpPort_),
                                  "--config",    (base_ / "config.json").string(),
                                  "--db",        db_};
    args.insert(args.end(), extra.begin(), extra.end());
    server_ = std::make_unique<ServerProcess>(args);
    api_ = std::make_unique<GamesClient>(httpPort_);
  }
  std::unique_ptr<ChildProcess> Bot(const std::string& folder, const std::string& name = {},
                                    const std::string& delay = "0.2",
                                    const std::string& mode = "train",
                                    const std::string& room = {}) {
    std::vector<std::string> args{"--headless",  "--bot",
                                  "--bot-delay", delay,
                                  "--mode",      mode,
                                  "--level",     "0",
                                  "--config",    (base_ / "config.json").string(),
                                  "--data-dir",  (base_ / folder).string(),
                                  "--games-url", "http://127.0.0.1:" + std::to_string(httpPort_)};
    if (!name.empty()) args.insert(args.end(), {"--name", name});
    if (mode == "match" || mode == "friend")
      args.insert(args.end(), {"--server", "127.0.0.1:" + std::to_string(server_->Port())});
    if (!room.empty()) args.insert(args.end(), {"--room", room});
    return std::make_unique<ChildProcess>(TALLINO_PROGRAM, args);
  }

  // A match of level 0 between Hana, who hosts, and Gus, in which one taps so much faster than
  // the other that it ends its 30 games long before the round's time-out, and the other plays
  // on to it. `mode` is "match" or "friend".
  struct Match {
    std::unique_ptr<ChildProcess> host, guest;
  };
  Match FastAndSlow(const std::string& mode, bool hostFaster) {
    json config = json::parse(std::ifstream(base_ / "config.json"));
    config["Level0_duration"] = 45;
    std::ofstream(base_ / "config.json") << config.dump();
    const std::string room = mode == "friend" ? "5150" : "";
    Match match;
    match.host = Bot("h", "Hana", hostFaster ? "0.03" : "0.5", mode, room);
    EXPECT_TRUE(match.host->WaitForText("StartGame started successfully", 120, true))
        << match.host->Err();
    match.guest = Bot("g", "Gus", hostFaster ? "0.5" : "0.03", mode, room);
    return match;
  }
  // The score a bot's match was counted with, by the games service's answer; -1 when it was not.
  static std::int64_t CountedScore(const ChildProcess& bot) {
    std::smatch match;
    const std::string log = bot.Err();
    if (!std::regex_search(log, match, std::regex(R"(Games service: match counted, score (\d+))")))
      return -1;
    return std::stoll(match[1]);
  }
  // Whether the other's end reached the bot before its own.
  static bool HeardTheOtherEndFirst(const ChildProcess& bot) {
    const std::string log = bot.Err();
    const std::size_t heard = log.find("MultiplayerManager OpponentFinished");
    return heard != std::string::npos && heard < log.find("GameUIManager.OnTimeout ");
  }
  // The level-0 ranking board as a name-to-value map.
  std::map<std::string, std::int64_t> Ranking() {
    std::map<std::string, std::int64_t> rows;
    const json board = api_->Get("/v1/boards/ranking?level=0", TokenOf("h")).body;
    for (const json& row : board["entries"]) rows[row["name"]] = row["score"];
    return rows;
  }
  // Runs the game headless from the player's folder on a script of these lines after the main
  // screen is up; its exit code.
  int RunScript(const std::string& folder, const std::string& name,
                const std::vector<std::string>& lines) {
    const fs::path script = base_ / (folder + "-" + name + ".txt");
    std::ofstream out(script);
    out << "wait 1.6\nexpect-scene Main\nframes 40\n";
    for (const std::string& line : lines) out << line << "\n";
    out.close();
    ChildProcess game(TALLINO_PROGRAM,
                      {"--headless", "--no-first-game", "--script", script.string(), "--config",
                       (base_ / "config.json").string(), "--data-dir", (base_ / folder).string(),
                       "--games-url", "http://127.0.0.1:" + std::to_string(httpPort_)});
    const int code = game.Wait();
    EXPECT_EQ(code, 0) << game.Err();
    return code;
  }
  // Runs the game headless from the player's folder on a script that opens the leaderboards
  // and then checks what they show, once requests waiting before them (a result the server
  // missed, tried again after 0.5, 1 and 2 s of the script's clock) are through; its exit code.
  int CheckLeaderboards(const std::string& folder, const std::vector<std::string>& checks) {
    std::vector<std::string> lines{"tap ShowLeaderboards", "wait 5"};
    lines.insert(lines.end(), checks.begin(), checks.end());
    return RunScript(folder, "boards", lines);
  }

  // A bot's daily round of that day.
  std::unique_ptr<ChildProcess> DailyBot(const std::string& folder, const std::string& name,
                                         const std::string& delay, const std::string& day) {
    std::vector<std::string> args{"--headless",  "--bot",
                                  "--bot-delay", delay,
                                  "--mode",      "daily",
                                  "--level",     "0",
                                  "--today",     day,
                                  "--config",    (base_ / "config.json").string(),
                                  "--data-dir",  (base_ / folder).string(),
                                  "--games-url", "http://127.0.0.1:" + std::to_string(httpPort_)};
    if (!name.empty()) args.insert(args.end(), {"--name", name});
    return std::make_unique<ChildProcess>(TALLINO_PROGRAM, args);
  }
  // The score the bot printed for its round.
  static std::int64_t ScoreOf(ChildProcess& bot) {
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
  std::string db_;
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

TEST_P(SharedBoards, TwoPlayersSeeEachOtherInOrderAcrossRestarts) {
  // Bob taps faster, so the two scores mostly differ.
  auto ada = Bot("a", "Ada", "0.3");
  auto bob = Bot("b", "Bob", "0.15");
  ASSERT_EQ(ada->Wait(), 0) << ada->Err();
  ASSERT_EQ(bob->Wait(), 0) << bob->Err();
  const std::int64_t adaScore = ScoreOf(*ada), bobScore = ScoreOf(*bob);
  ASSERT_GT(adaScore, 0);
  ASSERT_GT(bobScore, 0);
  EXPECT_NE(ada->Err().find("ranked, score " + std::to_string(adaScore)), std::string::npos)
      << ada->Err();
  // Highest first; equal scores share a rank and may come in either order.
  auto inOrder = [&](const json& board) {
    Rows rows = EntriesOf(board);
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
      return a.second > b.second;
    })) << board;
    std::sort(rows.begin(), rows.end());
    return rows;
  };
  const Rows expected{{"Ada", adaScore}, {"Bob", bobScore}};
  for (const char* folder : {"a", "b"}) EXPECT_EQ(inOrder(BoardFor(folder)), expected) << folder;
  EXPECT_EQ(BoardFor("a")["me"]["name"], "Ada");
  EXPECT_EQ(BoardFor("b")["me"]["name"], "Bob");

  // Then a match between them, as themselves from their folders: it counts on the level's
  // ranking and, when it beats the round, on the high score.
  auto adaMatch = Bot("a", "", "0.2", "match");
  auto bobMatch = Bot("b", "", "0.2", "match");
  ASSERT_EQ(adaMatch->Wait(), 0) << adaMatch->Err();
  ASSERT_EQ(bobMatch->Wait(), 0) << bobMatch->Err();
  const std::int64_t adaMatchScore = ScoreOf(*adaMatch), bobMatchScore = ScoreOf(*bobMatch);
  for (ChildProcess* bot : {adaMatch.get(), bobMatch.get()})
    EXPECT_NE(bot->Err().find("Games service: match counted"), std::string::npos) << bot->Err();
  const Rows highs{{"Ada", std::max(adaScore, adaMatchScore)},
                   {"Bob", std::max(bobScore, bobMatchScore)}};
  const Rows rankings{{"Ada", adaMatchScore}, {"Bob", bobMatchScore}};
  auto boardOf = [&](const char* board, const std::string& folder) {
    return api_->Get(std::string("/v1/boards/") + board + "?level=0", TokenOf(folder)).body;
  };

  // The server restarts, and so does each player's game: both see both, in the server's order,
  // on the shared boards and on their own leaderboard screens.
  StartServer();
  for (const char* folder : {"a", "b"}) {
    EXPECT_EQ(inOrder(BoardFor(folder)), highs) << folder;
    EXPECT_EQ(inOrder(boardOf("ranking", folder)), rankings) << folder;
    EXPECT_EQ(inOrder(boardOf("total-matches", folder)), (Rows{{"Ada", 1}, {"Bob", 1}}));
    const Rows high = EntriesOf(BoardFor(folder)), ranking = EntriesOf(boardOf("ranking", folder));
    CheckLeaderboards(
        folder,
        {"expect-text Top_0/Name \"" + high[0].first + "\"",
         "expect-text Top_1/Name \"" + high[1].first + "\"",
         "expect-text Top_0/Score \"" + std::to_string(high[0].second) + "\"", "tap BoardRanking",
         "wait 5", "expect-text Top_0/Name \"" + ranking[0].first + "\"",
         "expect-text Top_1/Score \"" + std::to_string(ranking[1].second) + "\""});
  }

  // Ada plays again as herself, from her folder, without a name.
  auto again = Bot("a");
  ASSERT_EQ(again->Wait(), 0) << again->Err();
  const std::int64_t best = std::max(highs[0].second, ScoreOf(*again));
  const json board = BoardFor("b");
  ASSERT_EQ(board["entries"].size(), 2u) << board;
  EXPECT_EQ(inOrder(board), (Rows{{"Ada", best}, {"Bob", highs[1].second}}));
}

TEST_P(SharedBoards, AResultTheServerMissedIsDeliveredOnTheNextRun) {
  auto ada = Bot("a", "Ada");
  ASSERT_TRUE(ada->WaitForText("Games service: dealt round", 120, true)) << ada->Err();
  // The server goes away mid-round: the result waits in the outbox, and the leaderboard
  // screen says the service can't be reached.
  server_.reset();
  ASSERT_EQ(ada->Wait(), 0) << ada->Err();
  CheckLeaderboards("a", {"expect-text Unreachable \"The games service can't be reached.\""});
  const std::int64_t missed = ScoreOf(*ada);
  const json outbox = json::parse(std::ifstream(base_ / "a" / "games-outbox.json"));
  ASSERT_EQ(outbox["results"].size(), 1u) << outbox;

  StartServer();
  auto again = Bot("a");
  ASSERT_TRUE(again->WaitForText("Games service: round 1 ranked", 120, true)) << again->Err();
  ASSERT_EQ(again->Wait(), 0) << again->Err();
  EXPECT_EQ(BoardFor("a")["me"]["score"], std::max(missed, ScoreOf(*again)));
  EXPECT_TRUE(json::parse(std::ifstream(base_ / "a" / "games-outbox.json"))["results"].empty());
}

TEST_P(SharedBoards, AMatchCountsForBothFromTheScoresTheRelayCarried) {
  auto ada = Bot("a", "Ada", "0.2", "match");
  auto bob = Bot("b", "Bob", "0.2", "match");
  ASSERT_EQ(ada->Wait(), 0) << ada->Err();
  ASSERT_EQ(bob->Wait(), 0) << bob->Err();
  const std::int64_t adaScore = ScoreOf(*ada), bobScore = ScoreOf(*bob);
  for (ChildProcess* bot : {ada.get(), bob.get()})
    EXPECT_NE(bot->Err().find("Games service: match counted"), std::string::npos) << bot->Err();
  // Each joined its seat with a seat claim of its account.
  const std::string log = server_->Log();
  for (const std::string& player : {TokenOf("a"), TokenOf("b")}) {
    const json me = api_->Get("/v1/players/me", player).body;
    EXPECT_NE(log.find("joined by player " + std::to_string(me.value("id", 0))), std::string::npos)
        << log;
  }
  // One match each; a first match's ranking is its score.
  const json total = api_->Get("/v1/boards/total-matches?level=0", TokenOf("a")).body;
  EXPECT_EQ(total["entries"].size(), 2u) << total;
  for (const json& row : total["entries"]) EXPECT_EQ(row["score"], 1) << total;
  const json ranking = api_->Get("/v1/boards/ranking?level=0", TokenOf("b")).body;
  Rows rows = EntriesOf(ranking);
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (Rows{{"Ada", adaScore}, {"Bob", bobScore}})) << ranking;
  // The winner, by the scores the server saw, has the level's champion achievement.
  const std::string winner = adaScore >= bobScore ? "a" : "b";
  const json achievements = api_->Get("/v1/achievements", TokenOf(winner)).body;
  EXPECT_NE(achievements.dump().find("achievement_baby_champion"), std::string::npos)
      << achievements;
}

// The faster player ends first and leaves first, and both results count on the shared boards:
// the host holds the session while the guest still plays, since its leaving would end it and the
// relay could carry none of the guest's later scores.
TEST_P(SharedBoards, AHostThatEndsFirstHoldsTheSessionUntilTheGuestEnds) {
  Match match = FastAndSlow("match", true);
  ASSERT_TRUE(match.host->WaitForText("holds the session until Gus finishes", 120, true))
      << match.host->Err();
  ASSERT_EQ(match.host->Wait(), 0) << match.host->Err();
  ASSERT_EQ(match.guest->Wait(), 0) << match.guest->Err();
  EXPECT_TRUE(HeardTheOtherEndFirst(*match.guest)) << match.guest->Err();
  EXPECT_NE(match.host->Err().find("MatchEndNotice: Waiting for Gus to finish..."),
            std::string::npos);
  const std::int64_t hana = CountedScore(*match.host), gus = CountedScore(*match.guest);
  EXPECT_EQ(hana, ScoreOf(*match.host)) << match.host->Err();
  EXPECT_EQ(gus, ScoreOf(*match.guest)) << match.guest->Err();
  EXPECT_EQ(Ranking(), (std::map<std::string, std::int64_t>{{"Gus", gus}, {"Hana", hana}}));
  // Each bot reported once the service had answered: both were counted.
  for (ChildProcess* bot : {match.host.get(), match.guest.get()})
    EXPECT_EQ(bot->Out().find("not ranked"), std::string::npos) << bot->Out();
}

// The guest that ends first leaves at once: the session stays the host's, and the relay goes on
// carrying its scores.
TEST_P(SharedBoards, AGuestThatEndsFirstLeavesAndTheHostStillCounts) {
  Match match = FastAndSlow("friend", false);
  ASSERT_EQ(match.guest->Wait(), 0) << match.guest->Err();
  ASSERT_EQ(match.host->Wait(), 0) << match.host->Err();
  EXPECT_TRUE(HeardTheOtherEndFirst(*match.host)) << match.host->Err();
  EXPECT_EQ(match.guest->Err().find("holds the session"), std::string::npos);
  const std::int64_t hana = CountedScore(*match.host), gus = CountedScore(*match.guest);
  EXPECT_EQ(hana, ScoreOf(*match.host)) << match.host->Err();
  EXPECT_EQ(gus, ScoreOf(*match.guest)) << match.guest->Err();
  EXPECT_EQ(Ranking(), (std::map<std::string, std::int64_t>{{"Gus", gus}, {"Hana", hana}}));
}

// A host that ends first and then quits the program ends the session: the guest's later scores
// reach no relay, so its result is said not to be ranked, and the bot says so; the host's counts.
// The guest's result is never posted; or, when its last score left just before it heard of the
// host's going and the relay dropped it, the service refuses it as not carried.
TEST_P(SharedBoards, AHostThatQuitsEarlyLeavesTheGuestsResultUnranked) {
  Match match = FastAndSlow("friend", true);
  ASSERT_TRUE(match.host->WaitForText("holds the session until Gus finishes", 120, true))
      << match.host->Err();
  ASSERT_TRUE(match.host->WaitForText("Games service: match counted", 120, true))
      << match.host->Err();
  const std::int64_t hana = CountedScore(*match.host);
  match.host->Kill();
  ASSERT_EQ(match.guest->Wait(), 0) << match.guest->Err();
  const std::string log = match.guest->Err();
  EXPECT_TRUE(log.find("a running score never reached the relay: the match is not ranked") !=
                  std::string::npos ||
              log.find("the match was not counted (422 not_carried)") != std::string::npos)
      << log;
  EXPECT_NE(log.find("MatchEndNotice: Hana left before your end: not ranked"), std::string::npos)
      << log;
  EXPECT_NE(match.guest->Out().find(", not ranked"), std::string::npos) << match.guest->Out();
  EXPECT_EQ(CountedScore(*match.guest), -1) << log;
  EXPECT_EQ(Ranking(), (std::map<std::string, std::int64_t>{{"Hana", hana}}));
}

// The account's dialogs as a player uses them: sign-in, a rename to a name another player has
// (the server's number shown), and a second device signed in with a one-time code, after a
// code that is not one.
TEST_P(SharedBoards, ARenameAndASecondDeviceThroughTheirDialogs) {
  ASSERT_EQ(api_->Post("/v1/players", {{"name", "Bob"}}).status, 201);
  ASSERT_EQ(RunScript("a", "rename",
                      {"tap ManualLogin",
                       "wait 0.3",
                       "type \"Ada\"",
                       "key Enter",
                       "wait 3",
                       "tap StartPlayerInfo",
                       "wait 1",
                       "expect-text Account/AccountName \"Signed in as Ada\"",
                       "tap Rename",
                       "wait 0.3",
                       "key Backspace",
                       "key Backspace",
                       "key Backspace",
                       "type \"Bob\"",
                       "key Enter",
                       "wait 3",
                       "expect-text RenamedNotice/Sheet/Line_0 \"You are now Bob 2\"",
                       "key Enter",
                       "wait 0.5",
                       "expect-gone RenamedNotice",
                       "expect-text Account/AccountName \"Signed in as Bob 2\"",
                       "tap AnotherDevice",
                       "wait 3",
                       "expect-active DeviceCodeScreen/Sheet/CodeCard/Code true",
                       "key Escape",
                       "wait 0.5",
                       "expect-gone DeviceCodeScreen"}),
            0);
  EXPECT_EQ(api_->Get("/v1/players/me", TokenOf("a")).body["name"], "Bob 2");

  // The code the first device asks for now replaces the one its screen showed.
  const std::string code =
      api_->Post("/v1/players/me/codes", json::object(), TokenOf("a")).body["code"];
  ASSERT_EQ(code.size(), 10u);
  const std::string typed = code.substr(0, 3) + " " + code.substr(3, 3) + " " + code.substr(6);
  ASSERT_EQ(RunScript("c", "code",
                      {"tap ManualLogin",
                       "wait 0.3",
                       "tap SignInUseCode",
                       "type \"12345\"",
                       "key Enter",
                       "expect-active SignInError true",
                       "frames 2",
                       "type \"67890\"",
                       "key Enter",
                       "wait 3",
                       "expect-text CodeRefusedNotice/Sheet/Line_0 "
                       "\"That code is unknown, used or expired.\"",
                       "key Enter",
                       "wait 0.5",
                       "tap ManualLogin",
                       "wait 0.3",
                       "tap SignInUseCode",
                       "type \"" + typed + "\"",
                       "key Enter",
                       "wait 3",
                       "tap StartPlayerInfo",
                       "wait 1",
                       "expect-text Account/AccountName \"Signed in as Bob 2\""}),
            0);
  EXPECT_NE(TokenOf("c"), TokenOf("a"));
  EXPECT_EQ(api_->Get("/v1/players/me", TokenOf("c")).body["name"], "Bob 2");
  // Used once: the same code signs nobody else in.
  EXPECT_EQ(api_->Post("/v1/players/claim", {{"code", code}}).Code(), "no_code");
}

// The day's round: the server deals both players the same games, ranks each one's attempt on
// the day's board, takes a second round that day as practice, and deals a new day the next day.
TEST_P(SharedBoards, TwoPlayersShareTheDaysGamesAndItsBoard) {
  StartServer({"--test-clock"});
  // One after the other, so that each rank is the one the board gives when it is read.
  auto ada = DailyBot("a", "Ada", "0.3", "2026-12-24");
  ASSERT_EQ(ada->Wait(), 0) << ada->Err();
  auto bob = DailyBot("b", "Bob", "0.15", "2026-12-24");
  ASSERT_EQ(bob->Wait(), 0) << bob->Err();
  const std::regex ranked(R"(^level 0, day 1, games solved \d+, score (\d+), rank (\d+)\n$)");
  std::smatch adaLine, bobLine;
  const std::string adaOut = ada->Out(), bobOut = bob->Out();
  ASSERT_TRUE(std::regex_match(adaOut, adaLine, ranked)) << adaOut << ada->Err();
  ASSERT_TRUE(std::regex_match(bobOut, bobLine, ranked)) << bobOut << bob->Err();
  const std::int64_t adaScore = std::stoll(adaLine[1]), bobScore = std::stoll(bobLine[1]);
  // Ada alone on the board; Bob beside her, above when his score is the higher.
  EXPECT_EQ(std::stoi(adaLine[2]), 1) << adaOut;
  EXPECT_EQ(std::stoi(bobLine[2]), bobScore >= adaScore ? 1 : 2) << adaOut << bobOut;
  const json board = api_->Get("/v1/boards/daily?level=0&today=2026-12-24", TokenOf("a")).body;
  Rows rows = EntriesOf(board);
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (Rows{{"Ada", adaScore}, {"Bob", bobScore}})) << board;
  EXPECT_EQ(board["number"], 1) << board;
  EXPECT_EQ(board["me"]["name"], "Ada") << board;

  // The same games for everyone that day; another day or level draws others.
  auto dealt = [&](const std::string& name, int level, const std::string& day) {
    const std::string token = api_->Post("/v1/players", {{"name", name}}).body["token"];
    return api_->Post("/v1/daily", {{"level", level}, {"today", day}}, token).body["games"];
  };
  const json games = dealt("Cy", 0, "2026-12-24");
  EXPECT_EQ(dealt("Dee", 0, "2026-12-24"), games);
  EXPECT_NE(dealt("Eve", 0, "2026-12-25"), games);
  // One ranked attempt: a second deal that day is refused once the first has its result.
  const ApiAnswer again =
      api_->Post("/v1/daily", {{"level", 0}, {"today", "2026-12-24"}}, TokenOf("a"));
  EXPECT_EQ(again.status, 409);
  EXPECT_EQ(again.Code(), "already_played");
  auto practice = DailyBot("a", "", "0.3", "2026-12-24");
  ASSERT_EQ(practice->Wait(), 0) << practice->Err();
  EXPECT_NE(practice->Out().find(", practice\n"), std::string::npos) << practice->Out();
  EXPECT_EQ(EntriesOf(api_->Get("/v1/boards/daily?level=0&today=2026-12-24").body).size(), 2u);

  // The next day is day 2, a new round; yesterday's board is the day before's final one.
  auto next = DailyBot("a", "", "0.3", "2026-12-25");
  ASSERT_EQ(next->Wait(), 0) << next->Err();
  EXPECT_NE(next->Out().find("level 0, day 2, "), std::string::npos) << next->Out();
  EXPECT_NE(next->Out().find(", rank 1\n"), std::string::npos) << next->Out();
  const json today = api_->Get("/v1/boards/daily?level=0&today=2026-12-25", TokenOf("a")).body;
  EXPECT_EQ(today["yesterday"]["entries"].size(), 2u) << today;
  const json stats = api_->Get("/v1/daily/stats?today=2026-12-25", TokenOf("a")).body;
  EXPECT_EQ(stats["current_streak"], 2) << stats;
  EXPECT_EQ(stats["levels"][0]["rounds"], 2) << stats;

  // A server on the real clock takes no day from a request.
  StartServer();
  EXPECT_EQ(api_->Post("/v1/daily", {{"level", 0}, {"today", "2026-12-26"}}, TokenOf("a")).Code(),
            "test_clock_off");
}

INSTANTIATE_TEST_SUITE_P(Stores, SharedBoards, testing::Values("Sqlite", "Postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace
