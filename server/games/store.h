#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace games {

// The boards of each level: the three of all rounds and matches, and the day's board of the
// daily rounds (its period is the day the round was dealt for).
enum class Board { HIGH_SCORE, TOTAL_MATCHES, RANKING, DAILY };
// How far back a board looks: all time, this week (from Monday, UTC) or today (UTC).
enum class Span { ALL, WEEK, DAY };

struct Player {
  std::int64_t id = 0;
  std::string name;
};

// A round as the server dealt it.
struct DealtRound {
  std::int64_t id = 0;
  std::int64_t player = 0;
  int level = 0;
  std::string games;  // the dealt games as compact JSON, [[3,-1,4,-9,7],...]
  int durationSeconds = 0;
  std::int64_t dealtAtMs = 0;  // milliseconds since 1970, the server's clock
  bool scored = false;
};

// A result that passed every check, ready to be recorded.
struct CheckedRound {
  std::int64_t round = 0;
  std::int64_t player = 0;
  int level = 0;
  std::int64_t score = 0;
  std::string answers;  // the checked answers as JSON, kept with the round
  std::int64_t atMs = 0;
};

struct Scored {
  std::int64_t best = 0;  // the player's all-time high score at the level, this round included
  std::vector<std::string> granted;  // achievements this round earned
};

// A match's final score, checked against what the relay carried.
struct CheckedMatch {
  std::int64_t player = 0;
  int level = 0;
  std::int64_t score = 0;
  bool won = false;  // a tie counts as a win
  std::int64_t atMs = 0;
};

// What a match changed: the player's all-time total and ranking at the level, before and after.
struct MatchRecorded {
  std::int64_t totalBefore = 0, totalAfter = 0;
  std::int64_t rankingBefore = 0, rankingAfter = 0;
  std::vector<std::string> granted;
};

struct BoardRow {
  std::int64_t rank = 0;  // 1 for the best value; equal values share a rank
  std::int64_t player = 0;
  std::string name;
  std::int64_t value = 0;
};

// What a board answer shows: the best rows, and for a player the own row with its neighbours.
struct BoardPage {
  std::vector<BoardRow> top;
  std::optional<BoardRow> me;
  std::vector<BoardRow> around;  // the row above the player's, the player's, the row below
};

// A player's daily round of a day and level as the store holds it.
struct DailyDealt {
  std::int64_t round = 0;
  bool fresh = false;   // dealt by this call; else the day's earlier deal
  bool scored = false;  // the round has its result
  std::string games;    // the round's games as compact JSON
  int durationSeconds = 0;
  std::int64_t dealtAtMs = 0;
};

// A daily round with its result, for the player's record.
struct DailyScored {
  std::int64_t day = 0;
  int level = 0;
  std::int64_t score = 0;
  std::string answers;  // the checked answers as JSON
  int durationSeconds = 0;
};

// What the relay told of a seat of a match: a running score it carried, or the account that
// joined the seat, or both.
struct SeatNews {
  std::string session;  // the session's identity on the relay that carried it
  std::int32_t seat = 0;
  std::optional<std::int64_t> score;
  std::optional<std::int64_t> player;
  std::int64_t atMs = 0;
};

// BUSY is the match ledger's alone: it had no room to wait for the relay's news.
enum class SeatClaim { NOT_CARRIED, NOT_YOUR_SEAT, OTHER_SCORE, CLAIMED_BEFORE, CLAIMED, BUSY };

struct SeatClaimed {
  SeatClaim outcome = SeatClaim::NOT_CARRIED;
  std::int64_t opponent = 0;  // the best last score of the other seats, 0 when none was carried
};

struct Unlocked {
  std::string id;
  std::int64_t atMs = 0;
};

// Where the games service keeps its records: players, dealt rounds, boards and achievements.
// Every implementation holds the same schema, brought up to date by versioned migrations when
// it opens, binds every value it is given, and is safe to call from several threads. A failure
// of the storage itself throws std::runtime_error.
class Store {
 public:
  virtual ~Store() = default;

  // The schema version the store is at.
  virtual int SchemaVersion() = 0;

  // A new player under `name` or, when another player has it, under the name with the lowest
  // free numeric suffix ("Ada 2"), cut to stay a valid display name. `tokenHash` is all that is
  // kept of the player's token. Grants the welcome achievement.
  virtual Player CreatePlayer(std::string_view name, std::string_view tokenHash,
                              std::int64_t nowMs) = 0;
  // The player of a token, from the first device or a later one.
  virtual std::optional<Player> PlayerByTokenHash(std::string_view tokenHash) = 0;
  // A new name for the player, made unique as at sign-up (the player's own name stays theirs).
  virtual Player Rename(std::int64_t player, std::string_view name) = 0;
  // A one-time code (kept as its hash) that gives another device a token of the player's own
  // until `expiresAtMs`; the player's older codes go.
  virtual void CreateLinkCode(std::int64_t player, std::string_view codeHash,
                              std::int64_t expiresAtMs) = 0;
  // Uses the code up: the player it was for, now also known by `tokenHash`; none when there is
  // no such code or it has expired.
  virtual std::optional<Player> ClaimLinkCode(std::string_view codeHash, std::string_view tokenHash,
                                              std::int64_t nowMs) = 0;

  virtual std::int64_t CreateRound(std::int64_t player, int level, std::string_view games,
                                   int durationSeconds, std::int64_t nowMs) = 0;
  virtual std::optional<DealtRound> Round(std::int64_t id) = 0;
  // The day's daily round of the player at the level: the one dealt earlier that day, or a new
  // round of these games. One a player, day and level, however many ask at once.
  virtual DailyDealt DealDaily(std::int64_t player, int level, std::int64_t day,
                               std::string_view games, int durationSeconds, std::int64_t nowMs) = 0;
  // The day a dealt round is the daily round of, if it is one.
  virtual std::optional<std::int64_t> DailyDayOf(std::int64_t round) = 0;
  // The player's daily rounds that have a result, oldest first.
  virtual std::vector<DailyScored> DailyRounds(std::int64_t player) = 0;
  // The service's setting of that name; `fresh` becomes it when it has none yet (the first
  // caller's value wins when several ask at once).
  virtual std::string Setting(std::string_view name, std::string_view fresh) = 0;

  // Records the result and everything it earns, all at once; none when the round already has a
  // result (nothing changes then). A daily round goes to the day's board of its level (the day
  // it was dealt for), not to the high scores.
  virtual std::optional<Scored> ScoreRound(const CheckedRound& round) = 0;

  // Counts the match on the level's total-matches, ranking and high-score boards and grants
  // what it earns, all at once.
  virtual MatchRecorded RecordMatch(const CheckedMatch& match) = 0;

  // The board of a level over a span as it stands at `nowMs`: the best `count` rows and, when
  // `player` is given and has a row, that row and its neighbours. The daily board reads the day
  // that `nowMs` falls in, whatever the span.
  virtual BoardPage ReadBoard(Board board, int level, Span span, std::int64_t nowMs,
                              std::optional<std::int64_t> player, int count) = 0;

  virtual std::vector<Unlocked> Achievements(std::int64_t player) = 0;

  // The match ledger. Keeps what the relay told, in order: a seat's score is its last carried
  // one, until the seat is claimed; a seat is bound to the first account that joined it, and an
  // account to one seat of a session. Sessions are known by their identity on the relay.
  virtual void KeepSeats(const std::vector<SeatNews>& news) = 0;
  // Claims the seat's final `score` for `player` once. A seat bound to another account, or a
  // free seat when the player holds another seat of the session, is not the player's.
  virtual SeatClaimed ClaimSeat(const std::string& session, std::int32_t seat, std::int64_t player,
                                std::int64_t score) = 0;
  // Drops the seats no news came for since `beforeMs`.
  virtual void ForgetSeats(std::int64_t beforeMs) = 0;
};

}  // namespace games
