// The shared games service's client against a stand-in HTTP server on 127.0.0.1: the results
// that wait in its outbox across restarts until the server answers them, and the training
// rounds it keeps on the device, unranked, when the server could not deal them.

#include "services/remote_games_service.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "engine/core/runtime.h"
#include "engine/log.h"
#include "services/unranked_rounds.h"
#include "tests/support/child_process.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Answers every request with the status and body of its path's answer; records them.
class StandInServer {
 public:
  struct Seen {
    std::string path, body;
  };
  // The tests write it directly before they open a service, while no request can come in. Once the
  // server's threads may be reading it, changes go through SetAnswer, which takes the lock.
  std::map<std::string, std::pair<int, std::string>> answers;

  // The caller picks the port, so a test can first let deliveries fail and then start the server
  // at the very address the saved account names.
  explicit StandInServer(int port) {
    http_.Get(".*", [this](const httplib::Request& q, httplib::Response& r) { Answer(q, r); });
    http_.Post(".*", [this](const httplib::Request& q, httplib::Response& r) { Answer(q, r); });
    // Bound before the thread starts, so a client can connect as soon as the constructor returns.
    EXPECT_TRUE(http_.bind_to_port("127.0.0.1", port));
    thread_ = std::thread([this] { http_.listen_after_bind(); });
  }
  ~StandInServer() {
    // Stopping makes listen_after_bind return; without it the join would wait forever.
    http_.stop();
    thread_.join();
  }
  // Hands out a copy made under the lock, since the server's threads may still be adding to the
  // list.
  std::vector<Seen> Requests() {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  // Changes an answer while the server runs.
  void SetAnswer(const std::string& path, int status, std::string body) {
    std::lock_guard lock(mutex_);
    answers[path] = {status, std::move(body)};
  }

 private:
  // Runs on the server's threads, so one lock covers both the record and the lookup. A path
  // without an answer gets 404 and "{}" but is recorded all the same, which lets a test notice a
  // request it did not expect.
  void Answer(const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex_);
    seen_.push_back({request.path, request.body});
    const auto answer = answers.find(request.path);
    response.status = answer == answers.end() ? 404 : answer->second.first;
    response.set_content(answer == answers.end() ? "{}" : answer->second.second,
                         "application/json");
  }

  httplib::Server http_;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<Seen> seen_;
};

// The board browser's loader, kept to ask for pages.
class BrowsingScreens final : public GamesServiceScreens {
 public:
  // Empty until the service calls BrowseLeaderboards, so a test checks it before asking for a
  // page.
  BoardLoader load;
  void AskDisplayName(std::function<void(std::optional<std::string>)> done) override {
    done(std::nullopt);
  }
  void ShowLeaderboards(const std::string&, std::vector<BoardView>) override {}
  void BrowseLeaderboards(const std::string&, BoardLoader loader) override { load = loader; }
  void ShowAchievements(const std::string&, std::vector<AchievementState>) override {}
};

// Starts with an account file already in the folder and a free port on which nothing listens.
// Until a test starts a StandInServer there, each delivery fails to connect, as on a device
// without a network.
class RemoteGamesServiceTest : public testing::Test {
 protected:
  RemoteGamesServiceTest() : runtime(std::make_unique<engine::ManualClock>()) {
    folder =
        fs::path(testing::TempDir()) /
        ("remote_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    port = FreeTcpPort();
    url = "http://127.0.0.1:" + std::to_string(port);
    // Ada signed in on an earlier run.
    std::ofstream(folder / RemoteGamesService::ACCOUNT_FILE)
        << json{{"url", url}, {"id", 1}, {"name", "Ada"}, {"token", std::string(64, 'a')}}.dump();
  }
  ~RemoteGamesServiceTest() override { fs::remove_all(folder); }

  // Each call plays a new start of the game: the service shares nothing with an earlier one but
  // the files in the folder.
  std::shared_ptr<RemoteGamesService> Open() {
    return std::make_shared<RemoteGamesService>(
        RemoteGamesService::Settings{url, folder, "", 2, 1});
  }
  // Steps frames until `done` holds; generous, for a loaded machine.
  template <class F>
  bool FramesUntil(F done) {
    // The runtime's clock is manual, but the HTTP exchange takes real time, hence the sleep
    // between steps. 3000 steps of 10 ms give up after about 30 seconds; done is asked once more
    // at the end because the last step may have fulfilled it.
    for (int i = 0; i < 3000 && !done(); ++i) {
      runtime.Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  }
  // Reads the file afresh on each call, so it shows what a restart would find and not what a
  // service holds in memory.
  json Outbox() const {
    return json::parse(std::ifstream(folder / RemoteGamesService::OUTBOX_FILE));
  }

  fs::path folder;
  int port = 0;
  std::string url;
  engine::Runtime runtime;
  engine::LogCapture log;
};

// The first service runs with no server and is destroyed, the second finds one on the same port.
// What passes between them is the outbox file.
TEST_F(RemoteGamesServiceTest, AMatchAndARoundWaitInTheOutboxAcrossARestartUntilAnswered) {
  {
    auto service = Open();
    service->Activate();
    service->PostMatchResult(MatchResult{"a1b2c3d4e5f60718", 2, 1, 1026}, {});
    service->PostRoundResult(RankedResult{7, {{{3, -1, 4, 7}, 850}}, {}, 70});
    // Both failures have to be in the log first. Checked earlier, the size of 2 would only show
    // that the results were queued, not that they stay after a failed try.
    ASSERT_TRUE(FramesUntil([&] {
      return log.Contains("match was not delivered") && log.Contains("round 7 not delivered");
    }));
    EXPECT_EQ(service->OutboxSize(), 2u);
  }
  const json kept = Outbox();
  ASSERT_EQ(kept["matches"].size(), 1u) << kept;
  ASSERT_EQ(kept["results"].size(), 1u) << kept;

  // The next run finds the server: each result goes once, and any answer settles it, a refusal
  // as well as a count.
  StandInServer server(port);
  server.answers["/v1/matches/result"] = {
      200, json{{"score", 1026}, {"before", {{"total-matches", 0}, {"ranking", 0}}}}.dump()};
  server.answers["/v1/rounds/7/result"] = {
      409, json{{"error", {{"code", "already_scored"}, {"message", "scored"}}}}.dump()};
  auto service = Open();
  // The saved results are there before Activate is called, so opening the service is what reads
  // them.
  EXPECT_EQ(service->OutboxSize(), 2u);
  service->Activate();
  ASSERT_TRUE(FramesUntil([&] { return service->OutboxSize() == 0; }));
  const std::vector<StandInServer::Seen> seen = server.Requests();
  // Two requests for two results: neither the 200 nor the 409 leads to another try.
  ASSERT_EQ(seen.size(), 2u);
  // The round goes out first although the match was posted first, so the order of delivery is not
  // the order of posting.
  EXPECT_EQ(seen[0].path, "/v1/rounds/7/result");
  EXPECT_EQ(seen[1].path, "/v1/matches/result");
  EXPECT_EQ(json::parse(seen[1].body),
            (json{{"session", "a1b2c3d4e5f60718"}, {"player", 2}, {"level", 1}, {"score", 1026}}));
  EXPECT_TRUE(Outbox()["matches"].empty());
  EXPECT_TRUE(Outbox()["results"].empty());
  // One more start finds nothing to send, so a settled result has left the file as well as the
  // memory.
  EXPECT_EQ(Open()->OutboxSize(), 0u);
}

// The poster of a match's result hears the server's answer: the result card tells a result
// whose last score the relay never carried, or that was refused for another reason, from one
// that counted or one still waiting to be delivered.
TEST_F(RemoteGamesServiceTest, AMatchsPosterHearsWhetherTheServerCountedIt) {
  // The code doubles as the message, so a case has to name only the code that it is about.
  auto refusal = [](const char* code) {
    return json{{"error", {{"code", code}, {"message", code}}}}.dump();
  };
  struct Case {
    const char* what;
    int status;
    std::string body;
    MatchAnswer answer;
  };
  // The status alone does not settle the answer. Two cases come with 422, yet "not_carried" gives
  // NotCarried and "bad_level" gives Refused; a 409 with "already_scored" is as good as a 200. The
  // 500 and the 503 leave the result waiting.
  const std::vector<Case> cases{
      {"counted", 200,
       json{{"score", 1026}, {"before", {{"total-matches", 0}, {"ranking", 0}}}}.dump(),
       MatchAnswer::Counted},
      {"its last score never reached the relay", 422, refusal("not_carried"),
       MatchAnswer::NotCarried},
      {"counted by an earlier try whose answer was lost", 409, refusal("already_scored"),
       MatchAnswer::Counted},
      {"the seat of another account", 403, refusal("not_your_seat"), MatchAnswer::Refused},
      {"out of form", 400, refusal("bad_result"), MatchAnswer::Refused},
      {"a level that is none", 422, refusal("bad_level"), MatchAnswer::Refused},
      {"a server that failed: kept for later", 500, refusal("internal"), MatchAnswer::Kept},
      {"a server with no room to wait for the relay: kept for later", 503, refusal("busy"),
       MatchAnswer::Kept},
  };
  StandInServer server(port);
  for (const Case& c : cases) {
    // A kept result stays in the file. Without this line the 503 case would open with the result
    // the 500 case left, and its count could no longer be told from the old one.
    fs::remove(folder / RemoteGamesService::OUTBOX_FILE);
    server.SetAnswer("/v1/matches/result", c.status, c.body);
    auto service = Open();
    service->Activate();
    std::optional<MatchAnswer> heard;
    // Counts the calls apart from the value, since a second call with the same answer would not
    // show in heard.
    int answers = 0;
    service->PostMatchResult(MatchResult{"a1b2c3d4e5f60718", 2, 1, 1026}, [&](MatchAnswer a) {
      heard = a;
      ++answers;
    });
    ASSERT_TRUE(FramesUntil([&] { return heard.has_value(); })) << c.what;
    EXPECT_EQ(*heard, c.answer) << c.what;
    EXPECT_EQ(answers, 1) << c.what;
    // Only a result the server never answered stays in the outbox.
    EXPECT_EQ(service->OutboxSize(), c.answer == MatchAnswer::Kept ? 1u : 0u) << c.what;
  }
}

TEST_F(RemoteGamesServiceTest, UnrankedRoundsStayOnTheDeviceBesideTheHighScoreBoard) {
  StandInServer server(port);
  server.answers["/v1/boards/high-score"] = {200, json{{"entries", json::array()}}.dump()};
  server.answers["/v1/boards/ranking"] = {200, json{{"entries", json::array()}}.dump()};
  {
    auto service = Open();
    // Two rounds on level 0 and one on level 2, kept without Activate and then read back by a new
    // service. Level 1 stays empty for the case that expects no best and a count of 0.
    service->KeepUnrankedRound(0, 500);
    service->KeepUnrankedRound(0, 300);
    service->KeepUnrankedRound(2, 900);
  }
  auto service = Open();
  auto screens = std::make_shared<BrowsingScreens>();
  service->SetScreens(screens);
  service->ShowLeaderboardsUI();
  ASSERT_TRUE(screens->load);
  struct Case {
    BoardChoice choice;
    bool up;  // the server answers
    std::optional<std::int64_t> best;
    int rounds;
  };
  // The first number of a choice is the level. Level 0 kept 500 and 300, so its page shows 500 as
  // the best of 2 rounds; level 2 shows 900 from 1.
  const std::vector<Case> cases{
      {{0, 0, 0}, true, 500, 2},          {{0, 0, 2}, true, 500, 2},  // played today
      {{2, 0, 1}, true, 900, 1},          {{1, 0, 0}, true, std::nullopt, 0},
      {{0, 2, 0}, true, std::nullopt, 0},  // only beside the high score
  };
  for (const Case& c : cases) {
    // The outer optional tells whether the loader has answered, the inner one whether it brought a
    // page. With a single one, an answer without a page would look like no answer yet.
    std::optional<std::optional<BoardPage>> got;
    screens->load(c.choice, [&](std::optional<BoardPage> page) { got = std::move(page); });
    ASSERT_TRUE(FramesUntil([&] { return got.has_value(); }));
    ASSERT_TRUE(got->has_value());
    EXPECT_TRUE((*got)->reached);
    EXPECT_EQ((*got)->deviceBest, c.best) << c.choice.level << " " << c.choice.role;
    EXPECT_EQ((*got)->deviceRounds, c.rounds);
  }
  // Nothing of them ever went to the server.
  for (const StandInServer::Seen& seen : server.Requests())
    EXPECT_EQ(seen.path.rfind("/v1/boards/", 0), 0u) << seen.path;
}

// The numbers of a round are its level, score and time. With the cap as M, M + 2 rounds of real
// levels are added, so two must go. Those of times 1 and 2 are the oldest but are their levels'
// bests, so times 10 and 11 go instead. Times 12 to M + 9 are left, which makes M - 2.
TEST(UnrankedRounds, KeepsEachLevelsBestPastTheCap) {
  UnrankedRounds rounds{fs::path()};
  rounds.Add({0, 5000, 1});
  rounds.Add({1, 10, 2});
  rounds.Add({7, 99, 3});  // no such level
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(UnrankedRounds::MAX_ROUNDS); ++i)
    rounds.Add({0, 100 + i % 50, 10 + i});
  EXPECT_EQ(rounds.All().size(), UnrankedRounds::MAX_ROUNDS);
  EXPECT_EQ(rounds.Since(0, 0)->best, 5000) << "the level's best stays";
  EXPECT_EQ(rounds.Since(1, 0)->best, 10) << "and so does another level's only round";
  EXPECT_EQ(rounds.Since(0, 12)->rounds, static_cast<int>(UnrankedRounds::MAX_ROUNDS) - 2)
      << "the two oldest others went";
  // A level without rounds gives no value at all, not a best of 0.
  EXPECT_FALSE(rounds.Since(2, 0));
}

TEST(UnrankedRounds, LastAcrossRunsAndADamagedFileLosesNothingNew) {
  const fs::path folder = fs::path(testing::TempDir()) / "unranked_file";
  fs::remove_all(folder);
  // The folder does not exist at this point, so Add has to create it. The object is gone at the
  // end of the statement, and the next line reads the file with a new one.
  UnrankedRounds(folder).Add({2, 700, 50});
  EXPECT_EQ(UnrankedRounds(folder).Since(2, 50)->best, 700);
  // The bound is inclusive: a round of time 50 counts from 50 on and no longer from 51.
  EXPECT_FALSE(UnrankedRounds(folder).Since(2, 51));

  // Replaces the good file with one that breaks off in the middle and has a string for a level.
  // Opening it gives an empty list and does not throw.
  std::ofstream(folder / UnrankedRounds::FILE_NAME) << "{\"rounds\": [{\"level\": \"0\"}, 3";
  UnrankedRounds damaged(folder);
  EXPECT_TRUE(damaged.All().empty());
  // Adding to the list that came from the damaged file writes a whole file again, which the next
  // line reads back.
  damaged.Add({1, 40, 5});
  EXPECT_EQ(UnrankedRounds(folder).Since(1, 0)->best, 40);
  fs::remove_all(folder);
}

}  // namespace
