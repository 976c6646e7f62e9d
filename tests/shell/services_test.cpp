/*
 * Tests the managers for ads, the games service and player accounts without any outside service.
 * Frames runs the components' frame work, and the tests then read the managers' state, the log and
 * the stored preferences. GPGManager talks to whichever GamesService it was given: the offline
 * one, which never signs in, or FakeGamesService, which answers at once from memory, so a whole
 * chain of load, compare and report is over when the posting call returns.
 */
#include <map>
#include <string>
#include <vector>

#include "content/config_document.h"
#include "engine/core/game_object.h"
#include "services/ad_manager.h"
#include "services/auth_manager.h"
#include "services/gpg_manager.h"
#include "services/orvel_player_accounts_manager.h"
#include "shell/player_prefs_manager.h"
#include "tests/shell/shell_fixture.h"

namespace shell_test {
namespace {

using ServicesTest = ShellTest;

TEST_F(ServicesTest, AnInterstitialRequestRunsItsCompletionExactlyOnce) {
  auto& manager = engine::GameObject::Create("AdManager").AddComponent<AdManager>();
  Frames(1);
  ASSERT_EQ(AdManager::Instance(), &manager);
  int runs = 0;
  for (int request = 0; request < 4; ++request) manager.ShowInterstitial([&] { ++runs; });
  // Extra frames after the requests, so that a completion run late or a second time would push the
  // count past 4.
  Frames(30);
  EXPECT_EQ(runs, 4);
  manager.ShowInterstitial(nullptr);  // no completion: nothing to run, nothing breaks
  // Four requests with a completion and one without make 5 lines.
  EXPECT_EQ(CountLines("❌ Interstitial non pronto. Procedo senza ad."), 5)
      << "with no remote frequency every request is a turn";

  manager.ShowBanner();
  EXPECT_TRUE(manager.BannerWanted());
  manager.HideBanner();
  EXPECT_FALSE(manager.BannerWanted());
  EXPECT_TRUE(log.Contains("AdManager.ShowBanner"));
  EXPECT_TRUE(log.Contains("AdManager.HideBanner"));

  auto& copy = engine::GameObject::Create("AdManager").AddComponent<AdManager>();
  // The later copy needs its frame to give way to the first. The reference to it must not be used
  // after this, as its object is destroyed.
  Frames(1);
  EXPECT_EQ(AdManager::Instance(), &manager) << "a later copy destroys itself";
  (void)copy;
}

TEST_F(ServicesTest, EveryNthRequestIsATurnWhoseCompletionStillRunsAtOnce) {
  RemoteConfigService::SetInstance(std::make_shared<ConfigDocument>(
      ConfigDocument::Parse(R"({"showAdsEveryNMatch": 3})", "test")));
  auto& manager = engine::GameObject::Create("AdManager").AddComponent<AdManager>();
  Frames(1);
  std::vector<int> turns;
  int runs = 0;
  // With a frequency of 3 the first request is already a turn, then every third one after it: 1, 4
  // and 7. Clearing the log each round ties the line found to the current request, and runs shows
  // that requests between turns complete too.
  for (int request = 1; request <= 7; ++request) {
    log.Clear();
    manager.ShowInterstitial([&] { ++runs; });
    if (log.Contains("AdManager.ShowInterstitial (request)")) turns.push_back(request);
  }
  EXPECT_EQ(turns, (std::vector<int>{1, 4, 7}));
  EXPECT_EQ(runs, 7);
  // The document is global and ShellTest doesn't clear it, so a frequency left here would change
  // how often a later test's requests are turns.
  RemoteConfigService::SetInstance(nullptr);
}

TEST_F(ServicesTest, OfflineGamesServiceNeverSignsIn) {
  GPGManager& gpg = GPGManager::Instance();
  gpg.SetService(std::make_shared<OfflineGamesService>());
  gpg.ManualLogin();
  EXPECT_FALSE(gpg.IsLoggedIn());
  EXPECT_EQ(gpg.PlayerName(), "Player");
  EXPECT_TRUE(log.Contains("GPGManager Sign-in failed isLogged:False status:NotSignedIn"));
  gpg.PostHighScore(120, 1);
  gpg.PostTotalMatches(120, 1);
  gpg.UnlockWinner(1);
  EXPECT_TRUE(log.Contains("GPGManager Not logged in. Cannot post high score."));
  EXPECT_TRUE(log.Contains("GPGManager Not logged in. Cannot increment total matches."));
  EXPECT_TRUE(log.Contains("GPGManager Not logged in."));
}

// A games service holding leaderboards in memory; every completion runs at once.
class FakeGamesService final : public GamesService {
 public:
  // The next three fields are switches that a test flips between calls to choose the outcome; the
  // board and the unlocked list record what the manager did.
  bool signedIn = true;
  bool reportsFail = false;
  ResponseStatus loadStatus = ResponseStatus::Success;
  std::map<std::string, std::int64_t> board;
  std::vector<std::string> unlocked;

  void SetDebugLogging(bool) override {}
  void Activate() override {}
  void Authenticate(bool, std::function<void(SignInStatus)> done) override {
    done(signedIn ? SignInStatus::Success : SignInStatus::Canceled);
  }
  bool IsAuthenticated() const override { return signedIn; }
  std::string UserDisplayName() const override { return "Ada"; }
  // The data is a local, so the pointer is good only while the callback runs. An id not on the
  // board leaves playerScore empty, as for a player without a score. The score is passed along
  // whatever the status, so it is up to the manager to look at the status.
  void LoadScores(const std::string& id, std::function<void(const ScoreData*)> done) override {
    ScoreData data{loadStatus, std::nullopt};
    if (auto it = board.find(id); it != board.end()) data.playerScore = it->second;
    done(&data);
  }
  // A failing report leaves the board as it was, so a test can tell a refused value from a stored
  // one.
  void ReportScore(std::int64_t value, const std::string& id,
                   std::function<void(bool)> done) override {
    if (!reportsFail) board[id] = value;
    done(!reportsFail);
  }
  void UnlockAchievement(const std::string& id, std::function<void(bool)> done) override {
    unlocked.push_back(id);
    done(true);
  }
  void ShowLeaderboardsUI() override {}
  void ShowAchievementsUI() override {}
};

TEST_F(ServicesTest, PostingsKeepTheLeaderboardsAsTheStore) {
  auto service = std::make_shared<FakeGamesService>();
  GPGManager& gpg = GPGManager::Instance();
  gpg.SetService(service);

  gpg.PostHighScore(0, 0);  // the first-score achievement even for 0; 0 is not above 0
  EXPECT_EQ(service->unlocked, std::vector<std::string>{"achievement_babys_first_points"});
  EXPECT_EQ(service->board.count("leaderboard_baby_high_scores"), 0u);
  // The second argument chooses the boards: 0 the baby ones, 2 the genius ones. An equal score is
  // no improvement, and 51 is the first to replace the 50.
  service->board["leaderboard_baby_high_scores"] = 50;
  gpg.PostHighScore(50, 0);
  EXPECT_EQ(service->board["leaderboard_baby_high_scores"], 50);
  gpg.PostHighScore(51, 0);
  EXPECT_EQ(service->board["leaderboard_baby_high_scores"], 51);

  // First match: total 1, ranking the score itself.
  gpg.PostTotalMatches(70, 2);
  EXPECT_EQ(service->board["leaderboard_genius_total_matches"], 1);
  EXPECT_EQ(service->board["leaderboard_genius_league_champions"], 70);
  // Total 3 then 4 with ranking 100: (60 + 100 * 3) / 4 = 90.
  service->board["leaderboard_genius_total_matches"] = 3;
  service->board["leaderboard_genius_league_champions"] = 100;
  gpg.PostTotalMatches(60, 2);
  EXPECT_EQ(service->board["leaderboard_genius_league_champions"], 90);
  // A stored ranking of 0 reads as 1: total 3, (5 + 1 * 2) / 3 = 2.
  service->board["leaderboard_genius_total_matches"] = 2;
  service->board["leaderboard_genius_league_champions"] = 0;
  gpg.PostTotalMatches(5, 2);
  EXPECT_EQ(service->board["leaderboard_genius_league_champions"], 2);

  // The three postings above each loaded the ranking once. This fourth one fails at the total,
  // before the ranking, so the count stays at 3.
  service->reportsFail = true;
  gpg.PostTotalMatches(5, 2);
  EXPECT_TRUE(log.Contains("GPGManagerPostTotalMatches Failed to post totale matches."));
  EXPECT_EQ(CountLines("GPGManager.PostRanking total matches loaded"), 3)
      << "a failed total posts no ranking";

  service->reportsFail = false;
  service->loadStatus = ResponseStatus::SuccessWithStale;  // only a plain success counts
  // 500 would beat the 10 on the board, so only the status of the load can keep it from being
  // posted.
  service->board["leaderboard_baby_high_scores"] = 10;
  gpg.PostHighScore(500, 0);
  EXPECT_EQ(service->board["leaderboard_baby_high_scores"], 10);
  EXPECT_TRUE(
      log.Contains("GPGManager.PostHighScore Failed to load scores. Status: SuccessWithStale"));
  service->loadStatus = ResponseStatus::Success;

  // Earlier postings unlocked achievements, so the list is emptied first. Neither 3 nor -1 has an
  // achievement, and the calls must not reach the service with an id.
  service->unlocked.clear();
  gpg.UnlockWinner(3);
  gpg.UnlockFirstMatch(-1);
  EXPECT_TRUE(service->unlocked.empty());
  gpg.SetService(std::make_shared<OfflineGamesService>());
}

TEST_F(ServicesTest, TheGamesManagerBelongsToItsRuntimeAndSignsInOnItsFirstFrame) {
  auto service = std::make_shared<FakeGamesService>();
  service->signedIn = false;
  // Has to come before the first Instance call of this runtime, which creates the manager with the
  // default service of that moment.
  GPGManager::SetDefaultService(service);
  GPGManager& gpg = GPGManager::Instance();
  EXPECT_EQ(gpg.gameObject().Name(), "GPGManager");
  EXPECT_EQ(gpg.gameObject().Scene().GetHandle(), engine::Scene::PERSISTENT_HANDLE);
  EXPECT_FALSE(log.Contains("GPGManager.Login"));
  Frames(1);
  EXPECT_EQ(CountLines("GPGManager.Login"), 1) << "the automatic sign-in, on its first frame";
  EXPECT_TRUE(log.Contains("GPGManager Sign-in failed isLogged:False status:Canceled"));
  // No new sign-in is made after this change, so IsLoggedIn must ask the service each time rather
  // than remember the result of the login.
  service->signedIn = true;
  EXPECT_TRUE(gpg.IsLoggedIn()) << "the manager talks to the service chosen before it was made";

  {
    // While this second runtime lives, Instance answers with a manager of its own, made with no
    // default service set. When the block ends the first runtime is current again, and with it the
    // very same manager.
    engine::Runtime later(std::make_unique<engine::ManualClock>());
    GPGManager::SetDefaultService(nullptr);
    EXPECT_FALSE(GPGManager::Instance().IsLoggedIn()) << "a new runtime makes its own manager";
  }
  EXPECT_EQ(&GPGManager::Instance(), &gpg);
}

TEST_F(ServicesTest, AccountsReadThePreferences) {
  AuthManager& auth = AuthManager::Instance();
  Frames(1);
  EXPECT_FALSE(auth.IsActive());
  EXPECT_FALSE(auth.UserWantToLogin());
  EXPECT_FALSE(auth.GoogleIdToken().has_value());
  std::string id = auth.UserId();
  EXPECT_EQ(id.size(), 36u);
  EXPECT_EQ(auth.UserId(), id);
  // Being active is the isGPGSigned preference, the key that PlayerPrefsManager::SetIsGPGSigned
  // writes, not a state kept by AuthManager alone.
  auth.SetIsActive(true);
  EXPECT_EQ(engine::Preferences::Shared().GetInt("isGPGSigned"), 1);
  EXPECT_TRUE(log.Contains("[Tallino]         AuthManager: Set IsActive True"));
  // No frame is run between the call and the check, so the task must already be finished when it
  // is returned.
  engine::Task<void> start = auth.Initialize();
  EXPECT_TRUE(start.IsDone()) << "awaiting it never suspends";
  EXPECT_EQ(&AuthManager::Instance(), &auth);

  OrvelPlayerAccountsManager& accounts = OrvelPlayerAccountsManager::Instance();
  EXPECT_TRUE(accounts.Initialize().IsDone());
  EXPECT_TRUE(accounts.SignInWithGoogle().IsDone());
  // The line ends with the id read from AuthManager above, so both managers go by the same player
  // id.
  EXPECT_EQ(CountLines("Autenticazione Google completata. Player ID: " + id), 1);
  EXPECT_EQ(&OrvelPlayerAccountsManager::Instance(), &accounts);
}

}  // namespace
}  // namespace shell_test
