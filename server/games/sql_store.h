#pragma once

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "server/games/sql.h"
#include "server/games/store.h"

namespace games {

// The store over SQL: the same statements on SQLite and on PostgreSQL, through the pool's
// connections. A board keeps one row per player and period, and a count of players per value
// in two tiers (512 values to a coarse bucket), so a rank is a sum over at most a few
// thousand buckets whatever the number of players, never a walk over the board. Results that
// arrive together are stored in one transaction, one commit for all, and each is answered when
// that commit is done.
class SqlStore final : public Store {
 public:
  // Applies the migrations the database lacks. Throws std::runtime_error on failure.
  explicit SqlStore(std::unique_ptr<SqlPool> pool);

  int SchemaVersion() override;
  Player CreatePlayer(std::string_view name, std::string_view tokenHash,
                      std::int64_t nowMs) override;
  std::optional<Player> PlayerByTokenHash(std::string_view tokenHash) override;
  Player Rename(std::int64_t player, std::string_view name) override;
  void CreateLinkCode(std::int64_t player, std::string_view codeHash,
                      std::int64_t expiresAtMs) override;
  std::optional<Player> ClaimLinkCode(std::string_view codeHash, std::string_view tokenHash,
                                      std::int64_t nowMs) override;
  std::int64_t CreateRound(std::int64_t player, int level, std::string_view games,
                           int durationSeconds, std::int64_t nowMs) override;
  std::optional<DealtRound> Round(std::int64_t id) override;
  DailyDealt DealDaily(std::int64_t player, int level, std::int64_t day, std::string_view games,
                       int durationSeconds, std::int64_t nowMs) override;
  std::optional<std::int64_t> DailyDayOf(std::int64_t round) override;
  std::vector<DailyScored> DailyRounds(std::int64_t player) override;
  std::string Setting(std::string_view name, std::string_view fresh) override;
  std::optional<Scored> ScoreRound(const CheckedRound& round) override;
  MatchRecorded RecordMatch(const CheckedMatch& match) override;
  BoardPage ReadBoard(Board board, int level, Span span, std::int64_t nowMs,
                      std::optional<std::int64_t> player, int count) override;
  std::vector<Unlocked> Achievements(std::int64_t player) override;
  void KeepSeats(const std::vector<SeatNews>& news) override;
  SeatClaimed ClaimSeat(const std::string& session, std::int32_t seat, std::int64_t player,
                        std::int64_t score) override;
  void ForgetSeats(std::int64_t beforeMs) override;

 private:
  // Runs `work` in one transaction, rolled back when it throws.
  void Transaction(const std::function<void(SqlConnection&)>& work);

  // A result waiting for its group's commit, and what it came to.
  struct Posting {
    CheckedRound round;
    std::optional<Scored> scored;
    std::exception_ptr error;
    bool taken = false;  // in a group
    bool done = false;   // its group committed, or failed
  };
  // Stores the group's results in one transaction, or each in its own when that fails.
  void CommitGroup(const std::vector<Posting*>& group);
  // Records one result in the transaction of `c`, its player's lock held.
  std::optional<Scored> ScoreIn(SqlConnection& c, const CheckedRound& round);

  std::unique_ptr<SqlPool> pool_;
  std::mutex postingsMutex_;
  std::condition_variable postingsCommitted_;
  std::vector<Posting*> postings_;  // waiting for a group, oldest first
  std::size_t committing_ = 0;      // groups being stored
};

}  // namespace games
