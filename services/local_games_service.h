#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/games_service.h"
#include "services/games_store.h"

// One leaderboard as the service's screen shows it: the best entries and the player's own.
struct BoardView {
  int level = 0;
  int role = 0;  // 0 high score, 1 total matches, 2 ranking
  std::string id;
  std::vector<BoardEntry> top;
  std::optional<BoardEntry> own;
};

// A board of a shared service as the player picks it: level, kind (0 high score, 1 total
// matches, 2 ranking, 3 the day's board) and span (0 all time, 1 this week, 2 today; the day's
// board has only its day).
struct BoardChoice {
  int level = 0;
  int role = 0;
  int span = 0;
};

// One page of a shared board: the best rows and, for a signed-in player, the row above the
// player's, the player's own (`own`, an index into `around`) and the row below.
struct BoardPage {
  std::vector<BoardEntry> top;
  std::vector<BoardEntry> around;
  std::optional<std::size_t> own;
  // The day's board: the day's number and yesterday's final best.
  std::optional<int> day;
  std::vector<BoardEntry> earlier;
  // False when the service could not be reached: the page has no rows of its.
  bool reached = true;
  // The high-score board: this device's best training round of the level in the span that no
  // service ranked (the shared one could not be reached), and how many such rounds it played.
  std::optional<std::int64_t> deviceBest;
  int deviceRounds = 0;
};

// Fetches a page; `done` gets none, or a page not `reached`, when the service can't be reached.
// Main thread.
using BoardLoader = std::function<void(BoardChoice, std::function<void(std::optional<BoardPage>)>)>;

// The screens the service draws in the game: the sign-in dialog and its two lists. The program
// supplies them; the service decides what they show.
class GamesServiceScreens {
 public:
  virtual ~GamesServiceScreens() = default;
  // Asks for a display name; `done` gets a name that CleanDisplayName accepts, or none when the
  // player gives up.
  virtual void AskDisplayName(std::function<void(std::optional<std::string>)> done) = 0;
  virtual void ShowLeaderboards(const std::string& player, std::vector<BoardView> boards) = 0;
  // The boards of a shared service, one page at a time, loaded as the player picks them. Screens
  // that have no such view show nothing.
  virtual void BrowseLeaderboards(const std::string& player, BoardLoader load) {
    (void)player;
    (void)load;
  }
  virtual void ShowAchievements(const std::string& player,
                                std::vector<AchievementState> achievements) = 0;

  // The sign-in of a shared service: a name for a new account, or the one-time code that
  // another device of the player's showed. Screens without the code's way ask for a name.
  struct SignInAnswer {
    bool code = false;  // `text` is a code of ten digits, not a name
    std::string text;
  };
  virtual void AskSignIn(std::function<void(std::optional<SignInAnswer>)> done) {
    AskDisplayName([done](std::optional<std::string> name) {
      done(name ? std::optional<SignInAnswer>(SignInAnswer{false, *name}) : std::nullopt);
    });
  }
  // Asks for a new display name, the current one filled in; none when the player gives up.
  virtual void AskNewName(const std::string& current,
                          std::function<void(std::optional<std::string>)> done) {
    (void)current;
    done(std::nullopt);
  }
  // What came of a rename: the name the server gave (a taken name gets a number), or that it
  // refused the name or could not be reached.
  struct RenameAnswer {
    enum class Outcome { Renamed, Refused, Unreachable };
    Outcome outcome = Outcome::Unreachable;
    std::string asked;
    std::string name;
  };
  virtual void ShowRenamed(const RenameAnswer& answer) { (void)answer; }
  // The one-time code for another device and the seconds it stays good; none when the service
  // could not give one.
  virtual void ShowDeviceCode(std::optional<std::string> code, int expiresSeconds) {
    (void)code;
    (void)expiresSeconds;
  }
  // A sign-in with a code that the service refused (unknown, used or expired) or could not
  // check.
  virtual void ShowCodeRefused(bool unreachable) { (void)unreachable; }
};

// The games service kept on this device: profiles, leaderboards and achievements in a SQLite
// file of the user data folder. Automatic sign-in succeeds when a profile was signed in before;
// interactive sign-in asks for a name and makes the profile. Every completion arrives on a later
// frame through the engine's main-thread queue, as a remote service's would.
class LocalGamesService final : public GamesService {
 public:
  // An empty path keeps the store in memory. Throws when the file can't be opened.
  explicit LocalGamesService(const std::filesystem::path& file);

  void SetScreens(std::shared_ptr<GamesServiceScreens> screens) { screens_ = std::move(screens); }
  GamesStore& Store() { return store_; }

  void SetDebugLogging(bool on) override { debug_ = on; }
  void Activate() override;
  void Authenticate(bool interactive, std::function<void(SignInStatus)> done) override;
  bool IsAuthenticated() const override { return profile_.has_value(); }
  std::string UserDisplayName() const override;
  void LoadScores(const std::string& leaderboardId,
                  std::function<void(const ScoreData*)> done) override;
  void ReportScore(std::int64_t value, const std::string& leaderboardId,
                   std::function<void(bool)> done) override;
  void UnlockAchievement(const std::string& achievementId, std::function<void(bool)> done) override;
  void ShowLeaderboardsUI() override;
  void ShowAchievementsUI() override;

 private:
  void Debug(const std::string& line) const;

  GamesStore store_;
  std::shared_ptr<GamesServiceScreens> screens_;
  std::optional<std::int64_t> profile_;
  bool debug_ = false;
};
