// The games service kept on this device: its SQLite store, sign-in, completions on a later frame,
// and the manager's posting chains running on it.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/rules/display_name.h"
#include "engine/core/runtime.h"
#include "engine/log.h"
#include "services/gpg_manager.h"
#include "services/local_games_service.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a folder named after itself, so no two share a database. Completions do not
// arrive by themselves: a test has to step the runtime with Frames before it looks for them.
class GamesServiceTest : public testing::Test {
 protected:
  GamesServiceTest() : runtime(std::make_unique<engine::ManualClock>()) {
    folder =
        fs::path(testing::TempDir()) /
        ("games_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that was cut short leaves its folder behind, and profiles stored there would make
    // CurrentProfile return somebody in a test that expects nobody.
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  ~GamesServiceTest() override {
    // The manager is one instance for the whole process, so a service set by a test would stay
    // with it into the next one. It is replaced before the folder that holds the service's
    // database is removed.
    GPGManager::Instance().SetService(std::make_shared<OfflineGamesService>());
    fs::remove_all(folder);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) runtime.Step();
  }
  fs::path File() const { return folder / GamesStore::FILE_NAME; }

  fs::path folder;
  engine::Runtime runtime;
  engine::LogCapture log;
};

// The dialog as a player answers it: the next name of the list, or gives up when none is left.
class AnsweringScreens final : public GamesServiceScreens {
 public:
  // Used up from the front, one name for each time the dialog is asked. An empty list stands for a
  // player who closes the dialog.
  std::vector<std::string> names;
  std::vector<BoardView> shownBoards;
  std::vector<AchievementState> shownAchievements;

  // Answers inside the call, so a service on these screens has to hold its own completion back
  // itself. The name is copied and taken off the list before done runs; a done that asks again
  // would get the next name.
  void AskDisplayName(std::function<void(std::optional<std::string>)> done) override {
    if (names.empty()) return done(std::nullopt);
    std::string name = names.front();
    names.erase(names.begin());
    done(name);
  }
  void ShowLeaderboards(const std::string&, std::vector<BoardView> boards) override {
    shownBoards = std::move(boards);
  }
  void ShowAchievements(const std::string&, std::vector<AchievementState> list) override {
    shownAchievements = std::move(list);
  }
};

// Blanks at the ends go and those inside stay: "  Zoë 2  " becomes "Zoë 2". A name of 21
// characters is refused, not cut to 20. The sign × lies among the accented letters in Unicode, so
// a test by one plain range of code points would let it through.
TEST(DisplayName, LettersDigitsAndBlanksOneToTwentyCharacters) {
  struct Case {
    std::string typed;
    std::optional<std::string> kept;
  };
  const std::vector<Case> cases{
      {"Ada", "Ada"},
      {"  Zoë 2  ", "Zoë 2"},
      {"Ω Ж Ñ", "Ω Ж Ñ"},
      {std::string(20, 'a'), std::string(20, 'a')},
      {std::string(21, 'a'), std::nullopt},
      {"éééééééééééééééééééé", "éééééééééééééééééééé"},  // 20 characters, 40 bytes
      {"", std::nullopt},
      {"    ", std::nullopt},
      {"Ada!", std::nullopt},
      {"Robert'); DROP TABLE profiles;--", std::nullopt},
      {"a\tb", std::nullopt},
      {"3×4", std::nullopt},
      {"\xC3", std::nullopt},      // a cut UTF-8 sequence
      {"\xC0\x80", std::nullopt},  // an overlong form
  };
  for (const Case& c : cases) EXPECT_EQ(CleanDisplayName(c.typed), c.kept) << c.typed;
}

TEST_F(GamesServiceTest, TheStoreKeepsProfilesScoresAndFirstUnlockDates) {
  {
    // The block closes this store before the file is opened again, so the checks below it read
    // what was written to disk.
    GamesStore store(File());
    EXPECT_FALSE(store.CurrentProfile());
    // Values are bound, so a quote in a name is only a character.
    std::int64_t odd = store.SignIn("O'Brien\"; --");
    std::int64_t ada = store.SignIn("Ada");
    EXPECT_EQ(store.SignIn("Ada"), ada) << "the same name signs in to the same profile";
    EXPECT_EQ(store.ProfileName(odd), "O'Brien\"; --");
    store.SetScore(ada, "board", 40);
    store.SetScore(odd, "board", 90);
    store.SetScore(ada, "other", 7);
    EXPECT_TRUE(store.Unlock(ada, "welcome", 1000));
    // The second unlock reports false and must leave the date at 1000, which is checked after
    // reopening.
    EXPECT_FALSE(store.Unlock(ada, "welcome", 2000));
  }
  GamesStore reopened(File());
  ASSERT_TRUE(reopened.CurrentProfile());
  // Ada signed in after the other profile, and the last to sign in is the one the reopened store
  // names as current.
  std::int64_t ada = *reopened.CurrentProfile();
  EXPECT_EQ(reopened.ProfileName(ada), "Ada");
  EXPECT_EQ(reopened.Score(ada, "board"), 40);
  EXPECT_FALSE(reopened.Score(ada, "none"));
  EXPECT_EQ(reopened.UnlockedAt(ada, "welcome"), 1000) << "the first date stays";
  // Asks for three entries where two profiles have a score: 90 comes first, then Ada's 40.
  std::vector<BoardEntry> top = reopened.Top("board", 3);
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(top[0].name, "O'Brien\"; --");
  EXPECT_EQ(top[0].rank, 1);
  EXPECT_EQ(top[1].rank, 2);
  EXPECT_EQ(reopened.Own(ada, "board")->rank, 2);
  // Ranks are counted within a board. Ada's 40 is second to 90 on "board", while her 7 stands
  // alone on "other" and is first.
  EXPECT_EQ(reopened.Own(ada, "other")->rank, 1);
}

TEST_F(GamesServiceTest, AnUnreadableStoreIsAnError) {
  fs::create_directories(File());  // a folder where the file should be
  EXPECT_THROW(GamesStore store(File()), std::runtime_error);
}

TEST_F(GamesServiceTest, SignInNeedsAProfileAndAnswersOnALaterFrame) {
  auto screens = std::make_shared<AnsweringScreens>();
  LocalGamesService service(File());
  service.SetScreens(screens);
  std::vector<SignInStatus> answers;
  auto record = [&](SignInStatus status) { answers.push_back(status); };

  // With false no dialog is opened: a store without a profile answers NotSignedIn.
  service.Authenticate(false, record);
  EXPECT_TRUE(answers.empty()) << "never inside the call";
  Frames(1);
  EXPECT_EQ(answers, std::vector<SignInStatus>{SignInStatus::NotSignedIn});

  // The list of names is still empty here and is filled on the next line. The expected order of
  // answers holds because the dialog is asked inside the call, while its result waits for the
  // frame; asked later, this call would have taken "Ada!".
  service.Authenticate(true, record);  // the player closes the dialog
  screens->names = {"Ada!", "  Ada "};
  service.Authenticate(true, record);  // a name that is no name
  service.Authenticate(true, record);
  Frames(1);
  EXPECT_EQ(answers, (std::vector<SignInStatus>{SignInStatus::NotSignedIn, SignInStatus::Canceled,
                                                SignInStatus::Canceled, SignInStatus::Success}));
  EXPECT_TRUE(service.IsAuthenticated());
  EXPECT_EQ(service.UserDisplayName(), "Ada");

  // A second service on the same file plays the next start of the game. The stored profile alone
  // does not sign it in, but Authenticate(false) then succeeds without any screens being set.
  LocalGamesService restarted(File());
  EXPECT_FALSE(restarted.IsAuthenticated());
  EXPECT_THROW(restarted.UserDisplayName(), std::runtime_error);
  restarted.Authenticate(false, record);
  Frames(1);
  EXPECT_EQ(answers.back(), SignInStatus::Success);
  EXPECT_EQ(restarted.UserDisplayName(), "Ada");
}

TEST_F(GamesServiceTest, PostingChainsRunOnTheLocalStoreAndItsScreensShowThem) {
  auto screens = std::make_shared<AnsweringScreens>();
  screens->names = {"Ada"};
  auto service = std::make_shared<LocalGamesService>(File());
  service->SetScreens(screens);
  GPGManager& gpg = GPGManager::Instance();
  gpg.SetService(service);
  gpg.ManualLogin();
  Frames(3);
  ASSERT_TRUE(gpg.IsLoggedIn());
  EXPECT_EQ(gpg.PlayerName(), "Ada");
  EXPECT_TRUE(log.Contains("GPGManager Signed in!"));

  // Both boards start empty, so the total becomes 1 and the ranking (300 + 0 × 0) / 1 = 300, the
  // same number as the high score.
  gpg.PostTotalMatches(300, 1);
  gpg.PostHighScore(300, 1);
  gpg.UnlockFirstMatch(1);
  Frames(10);
  // Read straight from the database, so these checks need no completion of their own. The
  // reference is valid as long as the service lives.
  GamesStore& store = service->Store();
  std::int64_t ada = *store.CurrentProfile();
  EXPECT_EQ(store.Score(ada, "leaderboard_student_total_matches"), 1);
  EXPECT_EQ(store.Score(ada, "leaderboard_student_league_champions"), 300);
  EXPECT_EQ(store.Score(ada, "leaderboard_student_high_scores"), 300);
  // Total 3, ranking 3, score 5: (5 + 3 × 2) / 3 = 11 / 3, truncated to 3.
  store.SetScore(ada, "leaderboard_student_total_matches", 2);
  store.SetScore(ada, "leaderboard_student_league_champions", 3);
  gpg.PostTotalMatches(5, 1);
  Frames(10);
  EXPECT_EQ(store.Score(ada, "leaderboard_student_league_champions"), 3);
  // A level outside 0..2 loads with the empty identifier, which the service refuses.
  gpg.PostHighScore(10, 7);
  Frames(5);
  EXPECT_TRUE(log.Contains("GPGManager.PostHighScore leaderboardId: "));
  EXPECT_TRUE(
      log.Contains("GPGManager.PostHighScore Failed to load scores. Status: InternalError"));

  // No frame is stepped between the call and the check: the boards reach the screens within the
  // call.
  gpg.ShowLeaderboards();
  ASSERT_EQ(screens->shownBoards.size(), 9u);
  // Reading the board by its index makes the order of the list part of the check.
  const BoardView& high = screens->shownBoards[3];
  EXPECT_EQ(high.id, "leaderboard_student_high_scores");
  ASSERT_TRUE(high.own);
  EXPECT_EQ(high.own->value, 300);
  EXPECT_EQ(high.own->rank, 1);
  gpg.ShowAchievements();
  ASSERT_EQ(screens->shownAchievements.size(), 10u);
  int unlocked = 0;
  for (const AchievementState& a : screens->shownAchievements) unlocked += a.unlockedAt ? 1 : 0;
  EXPECT_EQ(unlocked, 3) << "welcome, the student's first score and first match";
}

}  // namespace
