#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/daily_service.h"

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

// A ranked training round as a shared games service dealt it: the games to play in order and
// the round's length.
struct RankedDeal {
  std::int64_t round = 0;
  std::vector<std::vector<int>> games;
  int durationSeconds = 0;
};

// What the player did in a ranked round, for the service to check: each right answer's tiles
// in tapped order (the result last) with the tenths of a second left, each wrong answer's game
// (counted from 0) with the tenths left, and the score the game counted.
struct RankedResult {
  struct Right {
    std::vector<int> tokens;
    std::int64_t tenths = 0;
  };
  struct Wrong {
    int game = 0;
    std::int64_t tenths = 0;
  };
  std::int64_t round = 0;
  std::vector<Right> answers;
  std::vector<Wrong> wrong;
  std::int64_t score = 0;
};

// A match's end as this device saw it: the realtime session it was played in (its id, which
// unlike its name is never another session's), the player's number there, the level and the
// player's final score, the one it last sent.
struct MatchResult {
  std::string session;
  std::int32_t player = 0;
  int level = 0;
  std::int64_t score = 0;
};

// The games service's answer to a match's result: counted on the boards; refused because the
// relay never carried that last score (the session had ended before it); refused for good for
// another reason (a seat of another account, a result out of form); or not answered yet, the
// result kept to be delivered later.
enum class MatchAnswer { Counted, NotCarried, Refused, Kept };

// The games service (sign-in, leaderboards, achievements, its own screens). Completions run
// on the main thread, on this call or a later frame.
class GamesService {
 public:
  virtual ~GamesService() = default;

  // Whether the service is one that all players share (its rounds can be ranked).
  virtual bool IsShared() const { return false; }
  // A ranked round of the level, dealt by a service that all players share; a service with no
  // ranked rounds answers none at once, and the round is played unranked.
  virtual void DealRound(int /*level*/, std::function<void(std::optional<RankedDeal>)> done) {
    if (done) done(std::nullopt);
  }
  // The day's round of the level from a service that all players share (the day named for a
  // test run, else the server's today): none at once from a service without daily rounds, or
  // when it can't be reached. A round already played that day answers `alreadyPlayed`.
  struct DailyAnswer {
    bool alreadyPlayed = false;
    DailyDeal deal;  // ranked, with its games and length; the day alone when already played
    int durationSeconds = 0;
  };
  virtual void DealDaily(int, std::optional<daily::Day>,
                         std::function<void(std::optional<DailyAnswer>)> done) {
    if (done) done(std::nullopt);
  }
  // The day's board of the level (with the player's rank and yesterday's best), and the
  // player's daily record; none from a service without them.
  virtual void ReadDailyBoard(int, std::optional<daily::Day>,
                              std::function<void(std::optional<DailyStanding>)> done) {
    if (done) done(std::nullopt);
  }
  virtual void ReadDailyStats(std::optional<daily::Day>,
                              std::function<void(std::optional<DailyStats>)> done) {
    if (done) done(std::nullopt);
  }
  // Hands the result of a dealt round over; the service delivers it when it can.
  virtual void PostRoundResult(const RankedResult&) {}
  // A training round played alone that no service dealt, since the shared one could not be
  // reached: a service that all players share keeps it on the device for the player's own
  // record, and never ranks it.
  virtual void KeepUnrankedRound(int /*level*/, std::int64_t /*score*/) {}
  // Hands a match's result over, for a service that checks it against what the session's relay
  // carried; `done` gets its answer. The postings of the match's boards follow. A service that
  // checks no match takes it as it comes.
  virtual void PostMatchResult(const MatchResult&, std::function<void(MatchAnswer)> done) {
    if (done) done(MatchAnswer::Counted);
  }
  // A seat claim for the next match, which the device joins with so that the seat it gets is
  // its account's; empty from a service that binds no seats, or cannot now.
  virtual void RequestSeatTicket(std::function<void(std::string)> done) {
    if (done) done({});
  }

  // The shared service's account screens: a new display name (asked, then the server's answer
  // shown; `renamed` gets the name the server gave), and a one-time code that signs the player
  // in on another device. A service without shared accounts has neither.
  virtual void ShowRenameUI(std::function<void(const std::string& name)> /*renamed*/) {}
  virtual void ShowDeviceCodeUI() {}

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
