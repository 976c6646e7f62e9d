#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The games service's sign-in outcomes; their names go into the log.
enum class SignInStatus { Success, Canceled, InternalError, NotSignedIn };
// A load's outcome. Only Success counts: a success on stale data is a failure to the game.
enum class ResponseStatus { Success, SuccessWithStale, NotAuthorized, Timeout, InternalError };

std::string_view ToString(SignInStatus status);
std::string_view ToString(ResponseStatus status);

// One load of a leaderboard around the player: its status and the player's own entry, absent
// when the player has none.
struct ScoreData {
  ResponseStatus status = ResponseStatus::Success;
  std::optional<std::int64_t> playerScore;
};

// The games service (sign-in, leaderboards, achievements, its own screens). Completions run
// on the main thread, on this call or a later frame.
class GamesService {
 public:
  virtual ~GamesService() = default;

  virtual void SetDebugLogging(bool on) = 0;
  virtual void Activate() = 0;
  virtual void Authenticate(bool interactive, std::function<void(SignInStatus)> done) = 0;
  virtual bool IsAuthenticated() const = 0;
  // May throw when nobody is signed in.
  virtual std::string UserDisplayName() const = 0;
  // The player's own row of the leaderboard: public collection, all-time span, one row. A null
  // result means the service gave no data.
  virtual void LoadScores(const std::string& leaderboardId,
                          std::function<void(const ScoreData*)> done) = 0;
  virtual void ReportScore(std::int64_t value, const std::string& leaderboardId,
                           std::function<void(bool stored)> done) = 0;
  virtual void UnlockAchievement(const std::string& achievementId,
                                 std::function<void(bool unlocked)> done) = 0;
  virtual void ShowLeaderboardsUI() = 0;
  virtual void ShowAchievementsUI() = 0;
};

// The stand-in while the game has no games service: every sign-in ends NotSignedIn, nothing is
// stored, and each request logs what it would have done.
class OfflineGamesService final : public GamesService {
 public:
  void SetDebugLogging(bool on) override;
  void Activate() override;
  void Authenticate(bool interactive, std::function<void(SignInStatus)> done) override;
  bool IsAuthenticated() const override { return false; }
  std::string UserDisplayName() const override;
  void LoadScores(const std::string& leaderboardId,
                  std::function<void(const ScoreData*)> done) override;
  void ReportScore(std::int64_t value, const std::string& leaderboardId,
                   std::function<void(bool)> done) override;
  void UnlockAchievement(const std::string& achievementId, std::function<void(bool)> done) override;
  void ShowLeaderboardsUI() override;
  void ShowAchievementsUI() override;
};
