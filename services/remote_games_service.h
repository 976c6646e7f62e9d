#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/task.h"
#include "services/games_service.h"
#include "services/local_games_service.h"
#include "services/unranked_rounds.h"

// The games service that all players of a community share, a tallino-server's /v1/ API over
// HTTP (docs/api.md). Requests go one at a time, in the order made, by ExchangeHttp; completions
// come on the main thread. A request that finds no server, or a server that fails, is tried
// again after 0.5, 1 and 2 s. The server keeps the boards: a report is "stored" only when the
// value agrees with the server's own record. Results of ranked rounds and of matches wait in an
// outbox file until the server has answered them, across restarts.
class RemoteGamesService final : public GamesService,
                                 public std::enable_shared_from_this<RemoteGamesService> {
 public:
  struct Settings {
    std::string url;               // http://host:port of the server
    std::filesystem::path folder;  // the account and the outbox; empty: in memory
    std::string presetName;        // the name to sign up with, instead of asking
    double timeoutSeconds = 5;     // connecting and each read or write
    int attempts = 4;              // tries of a request that finds no server
  };

  static constexpr const char* ACCOUNT_FILE = "games-account.json";
  static constexpr const char* OUTBOX_FILE = "games-outbox.json";

  explicit RemoteGamesService(Settings settings);

  void SetScreens(std::shared_ptr<GamesServiceScreens> screens) { screens_ = std::move(screens); }

  bool IsShared() const override { return true; }
  void SetDebugLogging(bool on) override { debug_ = on; }
  void Activate() override;
  void Authenticate(bool interactive, std::function<void(SignInStatus)> done) override;
  bool IsAuthenticated() const override { return account_.has_value(); }
  std::string UserDisplayName() const override;
  void LoadScores(const std::string& leaderboardId,
                  std::function<void(const ScoreData*)> done) override;
  void ReportScore(std::int64_t value, const std::string& leaderboardId,
                   std::function<void(bool)> done) override;
  void UnlockAchievement(const std::string& achievementId, std::function<void(bool)> done) override;
  void ShowLeaderboardsUI() override;
  void ShowAchievementsUI() override;
  void DealRound(int level, std::function<void(std::optional<RankedDeal>)> done) override;
  void PostRoundResult(const RankedResult& result) override;
  void DealDaily(int level, std::optional<daily::Day> today,
                 std::function<void(std::optional<DailyAnswer>)> done) override;
  void ReadDailyBoard(int level, std::optional<daily::Day> today,
                      std::function<void(std::optional<DailyStanding>)> done) override;
  void ReadDailyStats(std::optional<daily::Day> today,
                      std::function<void(std::optional<DailyStats>)> done) override;
  void PostMatchResult(const MatchResult& result, std::function<void(MatchAnswer)> done) override;
  void KeepUnrankedRound(int level, std::int64_t score) override;
  void ShowRenameUI(std::function<void(const std::string& name)> renamed) override;
  void ShowDeviceCodeUI() override;
  void RequestSeatTicket(std::function<void(std::string)> done) override;

  // Results still waiting for the server's answer.
  std::size_t OutboxSize() const { return outbox_.size(); }

  struct Reply {
    int status = -1;  // -1: no answer (no server, a time-out)
    std::string body;
  };

 private:
  struct Account {
    std::int64_t id = 0;
    std::string name;
    std::string token;
  };
  struct Call {
    std::string method;  // GET or POST
    std::string path;
    std::string body;
    bool signed_ = true;  // sends the bearer token
    bool retry = true;
    std::function<void(const Reply&)> done;
  };
  // A result waiting in the outbox: a round's (its number) or a match's (round 0).
  struct Outgoing {
    std::int64_t round = 0;
    std::string body;
    bool operator==(const Outgoing&) const = default;
  };

  void Enqueue(Call call);
  static engine::Task<void> Pump(std::shared_ptr<RemoteGamesService> self);
  void SignUp(const std::string& name, std::function<void(SignInStatus)> done);
  // Signs in as the player whose other device showed the one-time code.
  void Claim(const std::string& code, std::function<void(SignInStatus)> done);
  // Takes the account of a sign-in's answer (201 with id, name and token); false without one.
  bool TakeAccount(const Reply& reply);
  // The player's own row of a board, for the load and the report.
  void ReadOwnRow(const std::string& leaderboardId,
                  std::function<void(ResponseStatus, std::optional<std::int64_t>)> done);
  void Deliver(const Outgoing& outgoing);
  // `fresh`: the match just ended, and the posting chains that follow compare against its
  // answer, which `done` gets too; a match a past run kept only counts.
  void DeliverMatch(const Outgoing& outgoing, bool fresh,
                    std::function<void(MatchAnswer)> done = {});
  void SendOutbox();
  void LoadFiles();
  void SaveAccount() const;
  void SaveOutbox() const;
  void Debug(const std::string& line) const;

  Settings settings_;
  std::shared_ptr<GamesServiceScreens> screens_;
  std::optional<Account> account_;
  std::deque<Outgoing> outbox_;
  UnrankedRounds unranked_;
  std::deque<Call> calls_;
  // A match the server counted: its total and ranking before it, which the next load of each
  // board answers once, so that the game's posting chains reach the server's own values.
  std::map<std::string, std::int64_t> beforeMatch_;
  bool pumping_ = false;
  bool outboxSent_ = false;
  bool debug_ = false;
};
