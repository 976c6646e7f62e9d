#include "server/games/sql_store.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <tuple>

#include "core/rules/achievement_ids.h"
#include "core/rules/display_name.h"
#include "server/games/periods.h"
#include "server/games/schema.h"

namespace games {

namespace {

constexpr int COARSE_SHIFT = 9;
// Keys of the locks writers take turns on: the schema, the names, each player's records.
constexpr std::int64_t MIGRATIONS_LOCK = 1;
constexpr std::int64_t NAMES_LOCK = 2;
constexpr std::int64_t PLAYER_LOCKS = std::int64_t{1} << 40;
constexpr std::array<Span, 3> SPANS{Span::ALL, Span::WEEK, Span::DAY};
constexpr std::int64_t DAY_MS = 86'400'000;
// Results stored in one transaction at most.
constexpr std::size_t MAX_GROUP = 64;

// Names are unique without regard to the case of Latin letters: "ada" is taken by "Ada".
std::string NameKey(std::string_view name) {
  std::string key(name);
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

// The name with the suffix " n", its start cut (between characters) so that the whole stays
// within the longest display name.
std::string WithSuffix(std::string_view name, int n) {
  const std::string suffix = std::string(" ").append(std::to_string(n));
  const std::size_t keep = DISPLAY_NAME_MAX - suffix.size();
  std::size_t bytes = 0;
  for (std::size_t count = 0; bytes < name.size() && count < keep; ++count) {
    ++bytes;
    while (bytes < name.size() && (static_cast<unsigned char>(name[bytes]) & 0xC0) == 0x80) ++bytes;
  }
  std::string base(name.substr(0, bytes));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  return base + suffix;
}

std::int64_t Level(int level) {
  return static_cast<std::int64_t>(level);
}
std::int64_t Kind(Board board) {
  return static_cast<std::int64_t>(board);
}

// "$first, $first+1, ..." for `count` values.
std::string Places(std::size_t first, std::size_t count) {
  std::string places;
  for (std::size_t i = 0; i < count; ++i)
    places.append(i == 0 ? "$" : ", $").append(std::to_string(first + i));
  return places;
}

// A player's row of one board and period.
struct Cell {
  Board board;
  std::string period;
  bool had = false;
  std::int64_t value = 0, entries = 0;
};

// What a result or match changes: the player's rows of some boards and periods, read in one
// statement with the achievements the player already holds of those it may earn; then written
// back, the rows in one statement and the counts of players per value in another.
class Changes {
 public:
  Changes(int level, std::int64_t player) : level_(level), player_(player) {}

  // Reads the rows of every board in `boards` for every period in `periods`, and which of
  // `earnable` the player holds.
  void Read(SqlConnection& c, const std::vector<Board>& boards,
            const std::vector<std::string>& periods,
            const std::vector<std::string_view>& earnable) {
    std::vector<SqlValue> params{Level(level_), player_};
    for (Board board : boards) params.emplace_back(Kind(board));
    for (const std::string& period : periods) params.emplace_back(period);
    for (std::string_view achievement : earnable) params.emplace_back(std::string(achievement));
    std::string sql =
        "SELECT board, period, value, entries FROM board_values WHERE level = $1 AND player_id = "
        "$2 AND board IN (" +
        Places(3, boards.size()) + ") AND period IN (" + Places(3 + boards.size(), periods.size()) +
        ")";
    if (!earnable.empty())
      sql +=
          " UNION ALL SELECT -1, achievement, 0, 0 FROM achievements WHERE player_id = $2 AND "
          "achievement IN (" +
          Places(3 + boards.size() + periods.size(), earnable.size()) + ")";
    const SqlResult rows = c.Run(sql, params);
    for (Board board : boards)
      for (const std::string& period : periods) cells_.push_back(Cell{board, period});
    for (std::size_t i = 0; i < rows.rows.size(); ++i) {
      if (rows.Int(i, 0) < 0) {
        held_.push_back(rows.Text(i, 1));
        continue;
      }
      Cell& cell = At(static_cast<Board>(rows.Int(i, 0)), rows.Text(i, 1));
      cell.had = true;
      cell.value = rows.Int(i, 2);
      cell.entries = rows.Int(i, 3);
    }
  }

  // Marks a round scored once, answering the day it is the daily round of; its values from
  // $first on (when, score, answers, round) and the player's at $player.
  static std::string MarkText(std::size_t first, std::size_t player) {
    const auto at = [&](std::size_t i) { return "$" + std::to_string(first + i); };
    return "INSERT INTO round_scores (round_id, scored_at, score, answers) SELECT id, " + at(0) +
           ", " + at(1) + ", " + at(2) + " FROM rounds WHERE id = " + at(3) + " AND player_id = $" +
           std::to_string(player) +
           " ON CONFLICT (round_id) DO NOTHING RETURNING (SELECT day FROM daily_rounds WHERE "
           "round_id = " +
           at(3) + ") AS day";
  }

  // The row as read, or as recorded since.
  Cell& At(Board board, const std::string& period) {
    for (Cell& cell : cells_)
      if (cell.board == board && cell.period == period) return cell;
    throw std::logic_error("games store: a board row that was not read");
  }

  // Brings the row up to date with a new round or match.
  void Record(Board board, const std::string& period, std::int64_t score) {
    Cell& cell = At(board, period);
    const std::int64_t oldValue = cell.had ? cell.value : 0;
    const std::int64_t entries = cell.entries + 1;
    std::int64_t value = oldValue;
    switch (board) {
      case Board::HIGH_SCORE:
        // Only a strictly higher score counts, and no entry stands at 0.
        if (score <= oldValue) return;
        value = score;
        break;
      case Board::TOTAL_MATCHES:
        value = oldValue + 1;
        break;
      case Board::DAILY:
        // One attempt a day: its score stands, whatever it is.
        if (cell.had) return;
        value = score;
        break;
      case Board::RANKING: {
        // The running average of the match scores; a missing or zero ranking reads as 1.
        const std::int64_t current = oldValue == 0 ? 1 : oldValue;
        value = (score + current * (entries - 1)) / entries;
        break;
      }
    }
    if (cell.had && value != oldValue) Count(board, period, oldValue, -1);
    if (!cell.had || value != oldValue) Count(board, period, value, 1);
    cell.had = true;
    cell.value = value;
    cell.entries = entries;
    written_.push_back(&cell - cells_.data());
  }

  bool Holds(std::string_view achievement) const {
    return std::find(held_.begin(), held_.end(), achievement) != held_.end();
  }

  // Writes what Record changed.
  void Write(SqlConnection& c) {
    std::sort(written_.begin(), written_.end());
    written_.erase(std::unique(written_.begin(), written_.end()), written_.end());
    std::string rows;
    std::vector<SqlValue> params;
    if (!written_.empty()) {
      rows = "INSERT INTO board_values (board, level, period, player_id, value, entries) VALUES ";
      for (std::ptrdiff_t index : written_) {
        const Cell& cell = cells_[static_cast<std::size_t>(index)];
        rows.append(params.empty() ? "(" : ", (").append(Places(params.size() + 1, 6)).append(")");
        params.insert(params.end(), {Kind(cell.board), Level(level_), cell.period, player_,
                                     cell.value, cell.entries});
      }
      rows +=
          " ON CONFLICT (board, level, period, player_id) DO UPDATE SET value = "
          "excluded.value, entries = excluded.entries";
    }
    std::string counts;
    std::vector<SqlValue> countParams;
    // Where the database runs writes inside WITH, the counts go in the rows' statement.
    const bool chained = c.ChainsWrites() && !rows.empty();
    const std::size_t first = chained ? params.size() + 1 : 1;
    for (const auto& [key, delta] : counts_) {
      if (delta == 0) continue;
      const auto& [board, period, tier, bucket] = key;
      counts.append(countParams.empty() ? "(" : ", (")
          .append(Places(first + countParams.size(), 6))
          .append(")");
      countParams.insert(countParams.end(), {board, Level(level_), period, tier, bucket, delta});
    }
    if (!counts.empty())
      counts = "INSERT INTO board_counts (board, level, period, tier, bucket, players) VALUES " +
               counts +
               " ON CONFLICT (board, level, period, tier, bucket) DO UPDATE SET players = "
               "board_counts.players + excluded.players";
    if (chained && !counts.empty()) {
      params.insert(params.end(), countParams.begin(), countParams.end());
      c.Run("WITH rows_written AS (" + rows + " RETURNING 1) " + counts, params);
      return;
    }
    if (!rows.empty()) c.Run(rows, params);
    if (!counts.empty()) c.Run(counts, countParams);
  }

 private:
  // The count of players at the value and in its coarse bucket; the deltas of one key add up
  // here, since one statement may touch a row once only.
  void Count(Board board, const std::string& period, std::int64_t value, std::int64_t delta) {
    counts_[{Kind(board), period, 0, value >> COARSE_SHIFT}] += delta;
    counts_[{Kind(board), period, 1, value}] += delta;
  }

  int level_;
  std::int64_t player_;
  std::vector<Cell> cells_;
  std::vector<std::ptrdiff_t> written_;
  std::vector<std::string> held_;
  std::map<std::tuple<std::int64_t, std::string, std::int64_t, std::int64_t>, std::int64_t> counts_;
};

// Grants those of `achievements` the player does not hold yet, in one statement; the ones it
// granted.
std::vector<std::string> GrantNew(SqlConnection& c, const Changes& changes, std::int64_t player,
                                  const std::vector<std::string_view>& achievements,
                                  std::int64_t nowMs) {
  std::vector<std::string> granted;
  std::string sql = "INSERT INTO achievements (player_id, achievement, unlocked_at) VALUES ";
  std::vector<SqlValue> params;
  for (std::string_view achievement : achievements) {
    if (changes.Holds(achievement)) continue;
    granted.emplace_back(achievement);
    sql.append(params.empty() ? "(" : ", (").append(Places(params.size() + 1, 3)).append(")");
    params.insert(params.end(), {player, std::string(achievement), nowMs});
  }
  if (params.empty()) return granted;
  c.Run(sql + " ON CONFLICT (player_id, achievement) DO NOTHING", params);
  return granted;
}

// A result marked scored, and, unless it is a daily round's, stored: the high scores of its
// `periods` raised where it beats them, their counts of players per value moved, what it earns
// granted.
struct Practice {
  bool marked = false;
  std::optional<std::int64_t> day;  // a daily round's: nothing but the mark is written
  Scored scored;
};

// Where the database runs writes inside WITH, a practice result is one statement: the mark,
// the player's rows read and written, the counts and the grants, in one round trip. A daily
// round is only marked here; its day's board is the caller's.
Practice ScorePractice(SqlConnection& c, const CheckedRound& round,
                       const std::vector<std::string>& periods,
                       const std::vector<std::string_view>& earnable) {
  // $1 the level, $2 the player, $3 the score, $4 the board, then the periods (all time's
  // first), the mark's values, and the time and achievements of the grants.
  std::vector<SqlValue> params{Level(round.level), round.player, round.score,
                               Kind(Board::HIGH_SCORE)};
  for (const std::string& period : periods) params.emplace_back(period);
  const std::size_t mark = params.size() + 1;
  params.insert(params.end(), {round.atMs, round.score, round.answers, round.round});
  const std::string grantedAt = "$" + std::to_string(params.size() + 1);
  if (!earnable.empty()) params.emplace_back(round.atMs);
  const std::size_t achievements = params.size() + 1;
  for (std::string_view achievement : earnable) params.emplace_back(std::string(achievement));
  std::string periodRows;
  for (std::size_t i = 0; i < periods.size(); ++i)
    periodRows.append(i ? ", ($" : "($").append(std::to_string(5 + i)).append("::text)");
  // The player's rows of the periods at the level are found by the player's key, as every
  // other read of them: the board, which leads the board's own order, only picks among them.
  // A row is raised where the score beats it (a missing row reads as 0, and no entry stands
  // at 0); the counts take the old value's -1 and the new one's +1 in both tiers, summed by
  // key, since one statement may touch a count once only, and taken in the order of their key
  // as every other writer takes them: two results that move the same counts never wait on each
  // other in a circle.
  std::string sql =
      "WITH marked AS (" + Changes::MarkText(mark, 2) +
      R"(),
practice AS (SELECT 1 FROM marked WHERE day IS NULL),
cells AS (
  SELECT board, period, value AS old, entries FROM board_values
  WHERE player_id = $2::bigint AND level = $1::integer AND period IN ()" +
      Places(5, periods.size()) + R"() AND EXISTS (SELECT 1 FROM practice)),
raised AS (
  SELECT p.period, c.old, COALESCE(c.entries, 0) AS entries
  FROM (VALUES )" +
      periodRows +
      R"() AS p (period) LEFT JOIN cells c ON c.board = $4::integer AND c.period = p.period
  WHERE EXISTS (SELECT 1 FROM practice) AND COALESCE(c.old, 0) < $3::bigint),
rows_written AS (
  INSERT INTO board_values (board, level, period, player_id, value, entries)
  SELECT $4::integer, $1::integer, period, $2::bigint, $3::bigint, entries + 1 FROM raised
  ON CONFLICT (board, level, period, player_id) DO UPDATE SET value = excluded.value,
    entries = excluded.entries
  RETURNING 1),
counts_written AS (
  INSERT INTO board_counts (board, level, period, tier, bucket, players)
  SELECT $4::integer, $1::integer, period, tier, bucket, SUM(players) FROM (
    SELECT period, 0 AS tier, $3::bigint >> 9 AS bucket, 1 AS players FROM raised
    UNION ALL SELECT period, 1, $3::bigint, 1 FROM raised
    UNION ALL SELECT period, 0, old >> 9, -1 FROM raised WHERE old IS NOT NULL
    UNION ALL SELECT period, 1, old, -1 FROM raised WHERE old IS NOT NULL) AS moved
  GROUP BY period, tier, bucket HAVING SUM(players) <> 0 ORDER BY period COLLATE "C", tier, bucket
  ON CONFLICT (board, level, period, tier, bucket) DO UPDATE SET
    players = board_counts.players + excluded.players
  RETURNING 1))";
  if (!earnable.empty())
    sql += R"(,
granted AS (
  INSERT INTO achievements (player_id, achievement, unlocked_at)
  SELECT $2::bigint, achievement, )" +
           grantedAt + R"(::bigint FROM (VALUES ()" + Places(achievements, earnable.size()) +
           R"()) AS e (achievement)
  WHERE EXISTS (SELECT 1 FROM practice)
  ON CONFLICT (player_id, achievement) DO NOTHING
  RETURNING achievement))";
  sql += R"(
SELECT 0, '', COALESCE(day, -1) FROM marked
UNION ALL SELECT 1, '', GREATEST(COALESCE(MAX(old), 0), $3::bigint) FROM cells
  WHERE board = $4::integer AND period = $5::text HAVING EXISTS (SELECT 1 FROM practice))";
  if (!earnable.empty()) sql += "\nUNION ALL SELECT 2, achievement, 0 FROM granted";
  static_assert(COARSE_SHIFT == 9, "the practice statement's buckets");
  const SqlResult rows = c.Run(sql, params);
  Practice practice;
  for (std::size_t i = 0; i < rows.rows.size(); ++i) {
    switch (rows.Int(i, 0)) {
      case 0:
        practice.marked = true;
        if (rows.Int(i, 2) >= 0) practice.day = rows.Int(i, 2);
        break;
      case 1:
        practice.scored.best = rows.Int(i, 2);
        break;
      default:
        practice.scored.granted.push_back(rows.Text(i, 1));
    }
  }
  return practice;
}

bool Grant(SqlConnection& c, std::int64_t player, std::string_view achievement,
           std::int64_t nowMs) {
  return c.Run(
              "INSERT INTO achievements (player_id, achievement, unlocked_at) VALUES ($1, $2, "
              "$3) ON CONFLICT (player_id, achievement) DO NOTHING",
              {player, std::string(achievement), nowMs})
             .changed == 1;
}

}  // namespace

SqlStore::SqlStore(std::unique_ptr<SqlPool> pool) : pool_(std::move(pool)) {
  pool_->With([](SqlConnection& c) {
    for (const Migration& migration : MIGRATIONS) {
      c.Begin();
      try {
        // Servers that start at once migrate one after the other.
        c.Lock(MIGRATIONS_LOCK);
        c.Script("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        const SqlResult at = c.Run("SELECT COALESCE(MAX(version), 0) FROM schema_version");
        if (at.Int(0, 0) < migration.version) {
          c.Script(MigrationText(migration, c));
          c.Run("INSERT INTO schema_version (version) VALUES ($1)",
                {std::int64_t{migration.version}});
        }
        c.Commit();
      } catch (...) {
        c.Rollback();
        throw;
      }
    }
  });
}

void SqlStore::Transaction(const std::function<void(SqlConnection&)>& work) {
  pool_->With([&](SqlConnection& c) {
    c.Begin();
    try {
      work(c);
      c.Commit();
    } catch (...) {
      c.Rollback();
      throw;
    }
  });
}

int SqlStore::SchemaVersion() {
  int version = 0;
  pool_->With([&](SqlConnection& c) {
    c.Script("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    version =
        static_cast<int>(c.Run("SELECT COALESCE(MAX(version), 0) FROM schema_version").Int(0, 0));
  });
  return version;
}

namespace {

// The name, or the name with the lowest free suffix, that no player but `self` has.
std::string FreeName(SqlConnection& c, std::string_view name, std::int64_t self) {
  std::string chosen(name);
  for (int n = 2;; ++n) {
    const SqlResult taken =
        c.Run("SELECT id FROM players WHERE name_key = $1 AND id <> $2", {NameKey(chosen), self});
    if (taken.rows.empty()) return chosen;
    if (n > 1000000) throw std::runtime_error("games store: no free suffix for a name");
    chosen = WithSuffix(name, n);
  }
}

}  // namespace

Player SqlStore::CreatePlayer(std::string_view name, std::string_view tokenHash,
                              std::int64_t nowMs) {
  Player player;
  Transaction([&](SqlConnection& c) {
    c.Lock(NAMES_LOCK);
    const std::string chosen = FreeName(c, name, 0);
    const SqlResult made = c.Run(
        "INSERT INTO players (name, name_key, token_hash, created_at) VALUES ($1, $2, $3, $4) "
        "RETURNING id",
        {chosen, NameKey(chosen), std::string(tokenHash), nowMs});
    player = Player{made.Int(0, 0), chosen};
    Grant(c, player.id, AchievementIds::WELCOME, nowMs);
  });
  return player;
}

Player SqlStore::Rename(std::int64_t player, std::string_view name) {
  Player renamed{player, {}};
  Transaction([&](SqlConnection& c) {
    c.Lock(NAMES_LOCK);
    renamed.name = FreeName(c, name, player);
    c.Run("UPDATE players SET name = $1, name_key = $2 WHERE id = $3",
          {renamed.name, NameKey(renamed.name), player});
  });
  return renamed;
}

void SqlStore::CreateLinkCode(std::int64_t player, std::string_view codeHash,
                              std::int64_t expiresAtMs) {
  Transaction([&](SqlConnection& c) {
    c.Run("DELETE FROM link_codes WHERE player_id = $1", {player});
    c.Run("INSERT INTO link_codes (code_hash, player_id, expires_at) VALUES ($1, $2, $3)",
          {std::string(codeHash), player, expiresAtMs});
  });
}

std::optional<Player> SqlStore::ClaimLinkCode(std::string_view codeHash, std::string_view tokenHash,
                                              std::int64_t nowMs) {
  std::optional<Player> player;
  Transaction([&](SqlConnection& c) {
    // Deleting the code is what uses it: of two devices claiming at once, one gets it.
    const SqlResult claimed =
        c.Run("DELETE FROM link_codes WHERE code_hash = $1 AND expires_at > $2 RETURNING player_id",
              {std::string(codeHash), nowMs});
    if (claimed.rows.empty()) return;
    const std::int64_t id = claimed.Int(0, 0);
    c.Run("INSERT INTO device_tokens (token_hash, player_id, created_at) VALUES ($1, $2, $3)",
          {std::string(tokenHash), id, nowMs});
    const SqlResult named = c.Run("SELECT name FROM players WHERE id = $1", {id});
    player = Player{id, named.Text(0, 0)};
  });
  return player;
}

std::optional<Player> SqlStore::PlayerByTokenHash(std::string_view tokenHash) {
  std::optional<Player> player;
  pool_->With([&](SqlConnection& c) {
    const SqlResult found = c.Run(
        "SELECT id, name FROM players WHERE token_hash = $1 UNION ALL SELECT p.id, p.name FROM "
        "device_tokens d JOIN players p ON p.id = d.player_id WHERE d.token_hash = $1",
        {std::string(tokenHash)});
    if (!found.rows.empty()) player = Player{found.Int(0, 0), found.Text(0, 1)};
  });
  return player;
}

std::int64_t SqlStore::CreateRound(std::int64_t player, int level, std::string_view games,
                                   int durationSeconds, std::int64_t nowMs) {
  std::int64_t id = 0;
  pool_->With([&](SqlConnection& c) {
    id = c.Run(
              "INSERT INTO rounds (player_id, level, games, duration_s, dealt_at) VALUES ($1, $2, "
              "$3, $4, $5) RETURNING id",
              {player, Level(level), std::string(games), std::int64_t{durationSeconds}, nowMs})
             .Int(0, 0);
  });
  return id;
}

std::optional<DealtRound> SqlStore::Round(std::int64_t id) {
  std::optional<DealtRound> round;
  pool_->With([&](SqlConnection& c) {
    const SqlResult found = c.Run(
        "SELECT r.player_id, r.level, r.games, r.duration_s, r.dealt_at, s.round_id FROM rounds r "
        "LEFT JOIN round_scores s ON s.round_id = r.id WHERE r.id = $1",
        {id});
    if (found.rows.empty()) return;
    round = DealtRound{id,
                       found.Int(0, 0),
                       static_cast<int>(found.Int(0, 1)),
                       found.Text(0, 2),
                       static_cast<int>(found.Int(0, 3)),
                       found.Int(0, 4),
                       !found.IsNull(0, 5)};
  });
  return round;
}

DailyDealt SqlStore::DealDaily(std::int64_t player, int level, std::int64_t day,
                               std::string_view games, int durationSeconds, std::int64_t nowMs) {
  DailyDealt dealt;
  Transaction([&](SqlConnection& c) {
    c.Lock(PLAYER_LOCKS + player);
    const SqlResult earlier = c.Run(
        "SELECT r.id, s.round_id, r.games, r.duration_s, r.dealt_at FROM daily_rounds d JOIN "
        "rounds r ON r.id = d.round_id LEFT JOIN round_scores s ON s.round_id = d.round_id WHERE "
        "d.player_id = $1 AND d.day = $2 AND d.level = $3",
        {player, day, Level(level)});
    if (!earlier.rows.empty()) {
      dealt = DailyDealt{earlier.Int(0, 0),
                         false,
                         !earlier.IsNull(0, 1),
                         earlier.Text(0, 2),
                         static_cast<int>(earlier.Int(0, 3)),
                         earlier.Int(0, 4)};
      return;
    }
    const std::int64_t id =
        c.Run(
             "INSERT INTO rounds (player_id, level, games, duration_s, dealt_at) VALUES ($1, $2, "
             "$3, $4, $5) RETURNING id",
             {player, Level(level), std::string(games), std::int64_t{durationSeconds}, nowMs})
            .Int(0, 0);
    c.Run("INSERT INTO daily_rounds (player_id, day, level, round_id) VALUES ($1, $2, $3, $4)",
          {player, day, Level(level), id});
    dealt = DailyDealt{id, true, false, std::string(games), durationSeconds, nowMs};
  });
  return dealt;
}

std::optional<std::int64_t> SqlStore::DailyDayOf(std::int64_t round) {
  std::optional<std::int64_t> day;
  pool_->With([&](SqlConnection& c) {
    const SqlResult found = c.Run("SELECT day FROM daily_rounds WHERE round_id = $1", {round});
    if (!found.rows.empty()) day = found.Int(0, 0);
  });
  return day;
}

std::vector<DailyScored> SqlStore::DailyRounds(std::int64_t player) {
  std::vector<DailyScored> rounds;
  pool_->With([&](SqlConnection& c) {
    const SqlResult rows = c.Run(
        "SELECT d.day, d.level, s.score, s.answers, r.duration_s FROM daily_rounds d JOIN "
        "round_scores s ON s.round_id = d.round_id JOIN rounds r ON r.id = d.round_id WHERE "
        "d.player_id = $1 ORDER BY d.day, d.level",
        {player});
    for (std::size_t i = 0; i < rows.rows.size(); ++i)
      rounds.push_back(DailyScored{rows.Int(i, 0), static_cast<int>(rows.Int(i, 1)), rows.Int(i, 2),
                                   rows.Text(i, 3), static_cast<int>(rows.Int(i, 4))});
  });
  return rounds;
}

std::string SqlStore::Setting(std::string_view name, std::string_view fresh) {
  std::string value;
  Transaction([&](SqlConnection& c) {
    c.Run(
        "INSERT INTO service_settings (name, value) VALUES ($1, $2) ON CONFLICT (name) DO NOTHING",
        {std::string(name), std::string(fresh)});
    value =
        c.Run("SELECT value FROM service_settings WHERE name = $1", {std::string(name)}).Text(0, 0);
  });
  return value;
}

std::optional<Scored> SqlStore::ScoreRound(const CheckedRound& round) {
  // Results that arrive while every writer commits a group wait and go in the next group, whose
  // one commit stores them all; each is answered once its group has committed.
  Posting mine{round, std::nullopt, nullptr, false, false};
  std::unique_lock lock(postingsMutex_);
  postings_.push_back(&mine);
  while (!mine.done) {
    // A posting already taken by a group, or one that finds every writer busy, waits.
    if (mine.taken || committing_ >= pool_->Writers()) {
      postingsCommitted_.wait(lock);
      continue;
    }
    ++committing_;
    const std::size_t taken = std::min(postings_.size(), MAX_GROUP);
    std::vector<Posting*> group(postings_.begin(), postings_.begin() + taken);
    postings_.erase(postings_.begin(), postings_.begin() + taken);
    for (Posting* posting : group) posting->taken = true;
    lock.unlock();
    CommitGroup(group);
    lock.lock();
    for (Posting* posting : group) posting->done = true;
    --committing_;
    postingsCommitted_.notify_all();
  }
  if (mine.error) std::rethrow_exception(mine.error);
  return std::move(mine.scored);
}

void SqlStore::CommitGroup(const std::vector<Posting*>& group) {
  // The players' locks in the order of their keys: two servers' groups never wait on each other
  // in a circle.
  std::vector<std::int64_t> players;
  for (const Posting* posting : group) players.push_back(posting->round.player);
  std::sort(players.begin(), players.end());
  players.erase(std::unique(players.begin(), players.end()), players.end());
  try {
    Transaction([&](SqlConnection& c) {
      for (std::int64_t player : players) c.Lock(PLAYER_LOCKS + player);
      for (Posting* posting : group) posting->scored = ScoreIn(c, posting->round);
    });
    return;
  } catch (...) {
    if (group.size() == 1) {
      group.front()->scored.reset();
      group.front()->error = std::current_exception();
      return;
    }
  }
  // The group rolled back whole: one result's failure must not cost the others theirs.
  for (Posting* posting : group) {
    posting->scored.reset();
    try {
      Transaction([&](SqlConnection& c) {
        c.Lock(PLAYER_LOCKS + posting->round.player);
        posting->scored = ScoreIn(c, posting->round);
      });
    } catch (...) {
      posting->scored.reset();
      posting->error = std::current_exception();
    }
  }
}

std::optional<Scored> SqlStore::ScoreIn(SqlConnection& c, const CheckedRound& round) {
  const bool known = round.level >= 0 && round.level < AchievementIds::LEVELS;
  std::vector<std::string_view> earnable;
  if (known) earnable.push_back(AchievementIds::FIRST_SCORE[static_cast<std::size_t>(round.level)]);
  const std::string all = PeriodKey(Span::ALL, 0);
  std::vector<std::string> periods;
  for (Span span : SPANS) periods.push_back(PeriodKey(span, round.atMs));
  auto changes = std::make_unique<Changes>(round.level, round.player);
  std::optional<std::int64_t> daily;
  if (c.ChainsWrites()) {
    const Practice practice = ScorePractice(c, round, periods, earnable);
    if (!practice.marked) return std::nullopt;
    if (!practice.day) return practice.scored;
    daily = practice.day;
  } else {
    const SqlResult marked = c.Run(Changes::MarkText(1, 5), {round.atMs, round.score, round.answers,
                                                             round.round, round.player});
    if (marked.rows.empty()) return std::nullopt;
    if (!marked.IsNull(0, 0)) daily = marked.Int(0, 0);
    if (!daily) changes->Read(c, {Board::HIGH_SCORE}, periods, earnable);
  }
  if (daily) {
    // A daily round counts on its own day's board, which is not always today's.
    const std::string day = PeriodKey(Span::DAY, *daily * DAY_MS);
    changes->Read(c, {Board::DAILY, Board::HIGH_SCORE}, {day, all}, earnable);
    changes->Record(Board::DAILY, day, round.score);
  } else {
    for (const std::string& period : periods)
      changes->Record(Board::HIGH_SCORE, period, round.score);
  }
  changes->Write(c);
  Scored result;
  result.granted = GrantNew(c, *changes, round.player, earnable, round.atMs);
  result.best = changes->At(Board::HIGH_SCORE, all).value;
  return result;
}

MatchRecorded SqlStore::RecordMatch(const CheckedMatch& match) {
  MatchRecorded recorded;
  Transaction([&](SqlConnection& c) {
    c.Lock(PLAYER_LOCKS + match.player);
    std::vector<std::string_view> earnable;
    if (match.level >= 0 && match.level < AchievementIds::LEVELS) {
      const auto level = static_cast<std::size_t>(match.level);
      earnable = {AchievementIds::FIRST_MATCH[level], AchievementIds::FIRST_SCORE[level]};
      if (match.won) earnable.push_back(AchievementIds::WINNER[level]);
    }
    std::vector<std::string> periods;
    for (Span span : SPANS) periods.push_back(PeriodKey(span, match.atMs));
    const std::string& all = periods.front();
    Changes changes(match.level, match.player);
    changes.Read(c, {Board::TOTAL_MATCHES, Board::RANKING, Board::HIGH_SCORE}, periods, earnable);
    recorded.totalBefore = changes.At(Board::TOTAL_MATCHES, all).value;
    recorded.rankingBefore = changes.At(Board::RANKING, all).value;
    for (const std::string& period : periods) {
      changes.Record(Board::TOTAL_MATCHES, period, match.score);
      changes.Record(Board::RANKING, period, match.score);
      changes.Record(Board::HIGH_SCORE, period, match.score);
    }
    changes.Write(c);
    recorded.totalAfter = changes.At(Board::TOTAL_MATCHES, all).value;
    recorded.rankingAfter = changes.At(Board::RANKING, all).value;
    recorded.granted = GrantNew(c, changes, match.player, earnable, match.atMs);
  });
  return recorded;
}

BoardPage SqlStore::ReadBoard(Board board, int level, Span span, std::int64_t nowMs,
                              std::optional<std::int64_t> player, int count) {
  // One statement: the best rows (part 0), then the player's row (2) with the rows above (1)
  // and below (3). The player's rank comes from the counts of players per value: the players in
  // coarse buckets above the value's, and at values above it within its own. Each neighbour is
  // the next row in the board's order, so its rank follows from the player's and the count of
  // players at one value.
  static constexpr std::string_view SQL = R"(
WITH listed AS NOT MATERIALIZED (
  SELECT player_id, value FROM board_values WHERE board = $1 AND level = $2 AND period = $3),
me AS (SELECT player_id, value FROM listed WHERE player_id = $4),
best AS (SELECT player_id, value FROM listed ORDER BY value DESC, player_id DESC LIMIT $5),
above AS (
  SELECT player_id, value FROM listed
  WHERE (value, player_id) > ((SELECT value FROM me), $4) ORDER BY value, player_id LIMIT 1),
below AS (
  SELECT player_id, value FROM listed
  WHERE (value, player_id) < ((SELECT value FROM me), $4)
  ORDER BY value DESC, player_id DESC LIMIT 1),
shown AS (
  SELECT 0 AS part, player_id, value FROM best
  UNION ALL SELECT 1, player_id, value FROM above
  UNION ALL SELECT 2, player_id, value FROM me
  UNION ALL SELECT 3, player_id, value FROM below)
SELECT s.part, s.player_id, p.name, s.value,
  CASE WHEN s.part = 2 THEN 1 +
    (SELECT COALESCE(SUM(players), 0) FROM board_counts WHERE board = $1 AND level = $2 AND
      period = $3 AND tier = 0 AND bucket > (s.value >> 9)) +
    (SELECT COALESCE(SUM(players), 0) FROM board_counts WHERE board = $1 AND level = $2 AND
      period = $3 AND tier = 1 AND bucket > s.value AND bucket < (((s.value >> 9) + 1) << 9))
  ELSE 0 END,
  CASE WHEN s.part IN (1, 2) THEN
    (SELECT players FROM board_counts WHERE board = $1 AND level = $2 AND period = $3 AND
      tier = 1 AND bucket = s.value)
  ELSE 0 END
FROM shown s JOIN players p ON p.id = s.player_id
ORDER BY s.part, s.value DESC, s.player_id DESC)";
  static_assert(COARSE_SHIFT == 9, "the board statement's buckets");
  BoardPage page;
  const std::string period = PeriodKey(board == Board::DAILY ? Span::DAY : span, nowMs);
  SqlResult rows;
  pool_->With([&](SqlConnection& c) {
    rows = c.Run(SQL, {Kind(board), Level(level), period, player.value_or(0), std::int64_t{count}});
  });
  std::optional<BoardRow> above, below;
  std::int64_t atAbove = 0, atMine = 0;  // players at the row above's value, at the player's
  for (std::size_t i = 0; i < rows.rows.size(); ++i) {
    BoardRow row{rows.Int(i, 4), rows.Int(i, 1), rows.Text(i, 2), rows.Int(i, 3)};
    switch (rows.Int(i, 0)) {
      case 0: {
        const bool tie = !page.top.empty() && row.value == page.top.back().value;
        row.rank = tie ? page.top.back().rank : static_cast<std::int64_t>(page.top.size()) + 1;
        page.top.push_back(std::move(row));
        break;
      }
      case 1:
        atAbove = rows.Int(i, 5);
        above = std::move(row);
        break;
      case 2:
        atMine = rows.Int(i, 5);
        page.me = std::move(row);
        break;
      default:
        below = std::move(row);
    }
  }
  if (!page.me) return page;
  // Nothing lies between a row and the next: the one above ranks ahead of the player by the
  // players at its value, the one below behind by those at the player's.
  if (above) {
    above->rank = above->value == page.me->value ? page.me->rank : page.me->rank - atAbove;
    page.around.push_back(*above);
  }
  page.around.push_back(*page.me);
  if (below) {
    below->rank = below->value == page.me->value ? page.me->rank : page.me->rank + atMine;
    page.around.push_back(*below);
  }
  return page;
}

std::vector<Unlocked> SqlStore::Achievements(std::int64_t player) {
  std::vector<Unlocked> unlocked;
  pool_->With([&](SqlConnection& c) {
    const SqlResult rows = c.Run(
        "SELECT achievement, unlocked_at FROM achievements WHERE player_id = $1 ORDER BY "
        "unlocked_at, achievement",
        {player});
    for (std::size_t i = 0; i < rows.rows.size(); ++i)
      unlocked.push_back(Unlocked{rows.Text(i, 0), rows.Int(i, 1)});
  });
  return unlocked;
}

void SqlStore::KeepSeats(const std::vector<SeatNews>& news) {
  if (news.empty()) return;
  Transaction([&](SqlConnection& c) {
    for (const SeatNews& item : news) {
      // A claimed seat keeps the score it was claimed with; the first account bound stays.
      c.Run(
          "INSERT INTO match_seats (session, seat, score, player_id, updated_at) VALUES ($1, $2, "
          "$3, NULL, $4) ON CONFLICT (session, seat) DO UPDATE SET score = CASE WHEN "
          "match_seats.claimed = 0 AND excluded.score IS NOT NULL THEN excluded.score ELSE "
          "match_seats.score END, updated_at = excluded.updated_at",
          {item.session, std::int64_t{item.seat},
           item.score ? SqlValue(*item.score) : SqlValue(nullptr), item.atMs});
      if (item.player)
        c.Run(
            "UPDATE match_seats SET player_id = $1 WHERE session = $2 AND seat = $3 AND player_id "
            "IS NULL AND NOT EXISTS (SELECT 1 FROM match_seats WHERE session = $2 AND player_id = "
            "$1)",
            {*item.player, item.session, std::int64_t{item.seat}});
    }
  });
}

SeatClaimed SqlStore::ClaimSeat(const std::string& session, std::int32_t seat, std::int64_t player,
                                std::int64_t score) {
  SeatClaimed claimed;
  Transaction([&](SqlConnection& c) {
    const SqlResult seats = c.Run(
        "SELECT seat, score, player_id, claimed FROM match_seats WHERE session = $1", {session});
    std::optional<std::size_t> own;
    bool holdsOther = false;
    for (std::size_t i = 0; i < seats.rows.size(); ++i) {
      if (seats.Int(i, 0) == seat) {
        own = i;
        continue;
      }
      if (!seats.IsNull(i, 2) && seats.Int(i, 2) == player) holdsOther = true;
      if (!seats.IsNull(i, 1)) claimed.opponent = std::max(claimed.opponent, seats.Int(i, 1));
    }
    if (!own || seats.IsNull(*own, 1)) {
      claimed = SeatClaimed{SeatClaim::NOT_CARRIED, 0};
    } else if (seats.IsNull(*own, 2) ? holdsOther : seats.Int(*own, 2) != player) {
      claimed.outcome = SeatClaim::NOT_YOUR_SEAT;
    } else if (seats.Int(*own, 3) != 0) {
      claimed.outcome = SeatClaim::CLAIMED_BEFORE;
    } else if (seats.Int(*own, 1) != score) {
      claimed.outcome = SeatClaim::OTHER_SCORE;
    } else {
      // A free seat becomes the claimer's.
      const SqlResult marked = c.Run(
          "UPDATE match_seats SET claimed = 1, player_id = $1 WHERE session = $2 AND seat = $3 "
          "AND claimed = 0",
          {player, session, std::int64_t{seat}});
      claimed.outcome = marked.changed == 1 ? SeatClaim::CLAIMED : SeatClaim::CLAIMED_BEFORE;
    }
  });
  return claimed;
}

void SqlStore::ForgetSeats(std::int64_t beforeMs) {
  pool_->With([&](SqlConnection& c) {
    c.Run("DELETE FROM match_seats WHERE updated_at < $1", {beforeMs});
  });
}

}  // namespace games
