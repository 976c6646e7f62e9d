#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/single_instance.h"
#include "engine/event.h"
#include "services/games_service.h"

// The game's side of the games service: sign-in, the three leaderboards of each level (high
// score, total matches, a running-average ranking) and the ten achievements. It keeps no game
// data: every posting loads the player's current entry, computes the new value and reports it.
// Operations return at once and finish in the service's completions. One lives across scenes
// and starts the automatic sign-in on its first frame; a later copy destroys its own object.
// Main thread only.
class GPGManager final : public engine::SingleInstance<GPGManager> {
 public:
  // The registered manager; else the first live one, registered now; else a new object
  // "GPGManager" kept across scenes. Needs a running Runtime.
  static GPGManager& Instance() { return EnsureInstance("GPGManager"); }
  // The service a manager made later starts with (the offline one when none is set), so the
  // program can choose it before anything signs in.
  static void SetDefaultService(std::shared_ptr<GamesService> service);
  // Makes the service when the manager is made, once the remote configuration is known; a maker
  // that gives null leaves the default service.
  static void SetDefaultServiceMaker(std::function<std::shared_ptr<GamesService>()> maker);

  GPGManager();

  // The service it talks to; null stands for a missing service entry point. Offline by default.
  void SetService(std::shared_ptr<GamesService> service);

  bool IsLoggedIn();
  // The signed-in player's display name; "Player" when the service can't tell.
  std::string PlayerName();
  void AutoLogin();
  void ManualLogin();
  void ShowLeaderboards();
  void ShowAchievements();
  // The shared service's rename dialog (`renamed` gets the name the server gave) and the
  // one-time code for another device; nothing with a service that has no shared accounts.
  void ShowRename(std::function<void(const std::string& name)> renamed);
  void ShowDeviceCode();

  void PostHighScore(std::int64_t score, int level);
  // Adds one match to the level's total, then posts the ranking with the score.
  void PostTotalMatches(std::int64_t score, int level);
  void PostRanking(std::int64_t score, int level);

  // Whether the service is shared by all players, so that a training round is ranked when it
  // deals it.
  bool UsesSharedService() const { return service_ && service_->IsShared(); }
  // A ranked training round from the service (none when it has none, or can't deal now), and
  // its result at the round's end.
  void DealRankedRound(int level, std::function<void(std::optional<RankedDeal>)> done);
  void PostRoundResult(const RankedResult& result);
  // A training round the shared service did not deal: kept on the device, never ranked.
  void KeepUnrankedRound(int level, std::int64_t score);
  // The day's round, board and record from the service (none without one that has them).
  void DealDaily(int level, std::optional<daily::Day> today,
                 std::function<void(std::optional<GamesService::DailyAnswer>)> done);
  void ReadDailyBoard(int level, std::optional<daily::Day> today,
                      std::function<void(std::optional<DailyStanding>)> done);
  void ReadDailyStats(std::optional<daily::Day> today,
                      std::function<void(std::optional<DailyStats>)> done);
  // A match's result, for the service to check; `done` gets its answer on the main thread.
  // False when no service is signed in: nothing was posted, and nothing will answer.
  bool PostMatchResult(const MatchResult& result, std::function<void(MatchAnswer)> done);
  // The signed-in player's seat claim for the next match; empty without one.
  void RequestSeatTicket(std::function<void(std::string)> done);

  // (the achievement's title) once an unlock the service confirmed is one this installation
  // never showed before, wherever the player is: a round's end, mid-round, a menu.
  static engine::Event<const std::string&>& AchievementEarned();

  void UnlockWelcome();
  void UnlockFirstMatch(int level);
  void UnlockFirstScore(int level);
  void UnlockWinner(int level);

 protected:
  void Start() override;

 private:
  static std::string GetLeaderboardIdHS(int level);
  static std::string GetLeaderboardIdTM(int level);
  static std::string GetLeaderboardIdRK(int level);
  void UnlockAchievement(const std::string& achievementId);
  void ProcessAuthentication(SignInStatus status);
  void ReportRanking(std::int64_t score, std::int64_t total, const std::string& rankingId);

  std::shared_ptr<GamesService> service_;
};
