#pragma once

#include <array>
#include <string>
#include <string_view>

#include "server/games/sql.h"

namespace games {

// The one schema of the games service's store, as the migrations that build it, oldest first.
// A store applies those past its version, each in a transaction of its own, and records the
// version in schema_version. The texts suit SQLite and PostgreSQL alike but for the key of a
// table, written {id}, an integer key taken from another table's, {key}, and a table kept in its
// key's order, {clustered}, each replaced by the store's own form.
struct Migration {
  int version;
  std::string_view sql;
};

inline constexpr std::array<Migration, 8> MIGRATIONS{{
    {1, R"(
CREATE TABLE players (
  id {id},
  name TEXT NOT NULL,
  name_key TEXT NOT NULL UNIQUE,
  token_hash TEXT NOT NULL UNIQUE,
  created_at BIGINT NOT NULL);
CREATE TABLE rounds (
  id {id},
  player_id BIGINT NOT NULL REFERENCES players (id),
  level INTEGER NOT NULL,
  games TEXT NOT NULL,
  duration_s INTEGER NOT NULL,
  dealt_at BIGINT NOT NULL,
  scored_at BIGINT,
  score BIGINT,
  answers TEXT);
CREATE INDEX rounds_by_player ON rounds (player_id, level);
CREATE TABLE board_values (
  board INTEGER NOT NULL,
  level INTEGER NOT NULL,
  period TEXT NOT NULL,
  player_id BIGINT NOT NULL REFERENCES players (id),
  value BIGINT NOT NULL,
  entries BIGINT NOT NULL,
  PRIMARY KEY (board, level, period, player_id));
CREATE INDEX board_order ON board_values (board, level, period, value, player_id);
CREATE TABLE board_counts (
  board INTEGER NOT NULL,
  level INTEGER NOT NULL,
  period TEXT NOT NULL,
  tier INTEGER NOT NULL,
  bucket BIGINT NOT NULL,
  players BIGINT NOT NULL,
  PRIMARY KEY (board, level, period, tier, bucket));
CREATE TABLE achievements (
  player_id BIGINT NOT NULL REFERENCES players (id),
  achievement TEXT NOT NULL,
  unlocked_at BIGINT NOT NULL,
  PRIMARY KEY (player_id, achievement));
)"},
    // A player on more devices than one: a token per device, given for a one-time code.
    {2, R"(
CREATE TABLE device_tokens (
  token_hash TEXT PRIMARY KEY,
  player_id BIGINT NOT NULL REFERENCES players (id),
  created_at BIGINT NOT NULL);
CREATE TABLE link_codes (
  code_hash TEXT PRIMARY KEY,
  player_id BIGINT NOT NULL REFERENCES players (id),
  expires_at BIGINT NOT NULL);
)"},
    // The daily rounds: one a player, day and level, each a dealt round; the service's own
    // settings (the daily draw's secret, its first day).
    {3, R"(
CREATE TABLE daily_rounds (
  player_id BIGINT NOT NULL REFERENCES players (id),
  day BIGINT NOT NULL,
  level INTEGER NOT NULL,
  round_id BIGINT NOT NULL UNIQUE REFERENCES rounds (id),
  PRIMARY KEY (player_id, day, level));
CREATE TABLE service_settings (
  name TEXT PRIMARY KEY,
  value TEXT NOT NULL);
)"},
    // The match ledger: each seat's last running score the relay carried, the account bound to
    // the seat when it joined, and whether its result was claimed, so that a restart of the
    // server between a match's end and its result keeps the check. `relay` tells a later
    // session under the same name (a friend room's code) from the one before.
    {4, R"(
CREATE TABLE match_seats (
  session TEXT NOT NULL,
  seat INTEGER NOT NULL,
  relay TEXT NOT NULL,
  score BIGINT,
  player_id BIGINT REFERENCES players (id),
  claimed INTEGER NOT NULL DEFAULT 0,
  updated_at BIGINT NOT NULL,
  PRIMARY KEY (session, seat));
CREATE INDEX match_seats_by_age ON match_seats (updated_at);
CREATE INDEX match_seats_by_player ON match_seats (session, player_id);
)"},
    // A board's coarse counts of players hold 512 values each rather than 4096: a rank then
    // sums a few hundred counts of each tier rather than up to 4096 of the finer one.
    {5, R"(
DELETE FROM board_counts WHERE tier = 0;
INSERT INTO board_counts (board, level, period, tier, bucket, players)
  SELECT board, level, period, 0, bucket >> 9, SUM(players) FROM board_counts WHERE tier = 1
  GROUP BY board, level, period, bucket >> 9;
)"},
    // The match ledger knows a session by its identity on the relay (what `relay` held), not
    // by its name: a friend room's code names a later session too.
    {6, R"(
CREATE TABLE match_seats_by_id (
  session TEXT NOT NULL,
  seat INTEGER NOT NULL,
  score BIGINT,
  player_id BIGINT REFERENCES players (id),
  claimed INTEGER NOT NULL DEFAULT 0,
  updated_at BIGINT NOT NULL,
  PRIMARY KEY (session, seat));
INSERT INTO match_seats_by_id (session, seat, score, player_id, claimed, updated_at)
  SELECT relay, seat, score, player_id, claimed, updated_at FROM match_seats;
DROP TABLE match_seats;
ALTER TABLE match_seats_by_id RENAME TO match_seats;
CREATE INDEX match_seats_by_age ON match_seats (updated_at);
CREATE INDEX match_seats_by_player ON match_seats (session, player_id);
)"},
    // The board rows kept in the order of their player (a result's rows of every span then lie
    // together), and with the counts of players per value stored in their key's order, where
    // the database can: a result writes fewer pages. Rounds are found by their id alone: the
    // index by player served no statement, cost every deal a write, and could lead a planner to
    // walk a player's rounds to score one.
    {7, R"(
DROP INDEX rounds_by_player;
CREATE TABLE player_board_values (
  player_id BIGINT NOT NULL REFERENCES players (id),
  level INTEGER NOT NULL,
  board INTEGER NOT NULL,
  period TEXT NOT NULL,
  value BIGINT NOT NULL,
  entries BIGINT NOT NULL,
  PRIMARY KEY (player_id, level, board, period)){clustered};
INSERT INTO player_board_values (player_id, level, board, period, value, entries)
  SELECT player_id, level, board, period, value, entries FROM board_values;
DROP TABLE board_values;
ALTER TABLE player_board_values RENAME TO board_values;
CREATE INDEX board_order ON board_values (board, level, period, value, player_id);
CREATE TABLE keyed_board_counts (
  board INTEGER NOT NULL,
  level INTEGER NOT NULL,
  period TEXT NOT NULL,
  tier INTEGER NOT NULL,
  bucket BIGINT NOT NULL,
  players BIGINT NOT NULL,
  PRIMARY KEY (board, level, period, tier, bucket)){clustered};
INSERT INTO keyed_board_counts (board, level, period, tier, bucket, players)
  SELECT board, level, period, tier, bucket, players FROM board_counts;
DROP TABLE board_counts;
ALTER TABLE keyed_board_counts RENAME TO board_counts;
)"},
    // A round's score and answers in a table of their own, written once when it is scored: the
    // dealt row never grows, and scoring rewrites none of the pages that hold the dealt rounds.
    {8, R"(
CREATE TABLE round_scores (
  round_id {key} REFERENCES rounds (id),
  scored_at BIGINT NOT NULL,
  score BIGINT NOT NULL,
  answers TEXT);
INSERT INTO round_scores (round_id, scored_at, score, answers)
  SELECT id, scored_at, score, answers FROM rounds WHERE scored_at IS NOT NULL;
ALTER TABLE rounds DROP COLUMN scored_at;
ALTER TABLE rounds DROP COLUMN score;
ALTER TABLE rounds DROP COLUMN answers;
)"},
}};

// The migration's text with the connection's forms of a table key, of a key taken from another
// table and of a table stored in the order of its primary key.
inline std::string MigrationText(const Migration& migration, const SqlConnection& c) {
  std::string text(migration.sql);
  for (const auto& [mark, form] : {std::pair{std::string_view("{id}"), c.IdColumn()},
                                   std::pair{std::string_view("{key}"), c.KeyColumn()},
                                   std::pair{std::string_view("{clustered}"), c.ClusteredTable()}})
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
      text.replace(at, mark.size(), form);
  return text;
}

}  // namespace games
