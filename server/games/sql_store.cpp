#include "server/games/sql_store.h"

#include <algorithm>
#include <stdexcept>

#include "core/rules/display_name.h"
#include "server/games/periods.h"
#include "server/games/registration.h"
#include "server/games/schema.h"

namespace games {

namespace {

constexpr int COARSE_SHIFT = 12;
// Keys of the locks writers take turns on: the schema, the names, each player's records.
constexpr std::int64_t MIGRATIONS_LOCK = 1;
constexpr std::int64_t NAMES_LOCK = 2;
constexpr std::int64_t PLAYER_LOCKS = std::int64_t{1} << 40;
constexpr std::array<Span, 3> SPANS{Span::ALL, Span::WEEK, Span::DAY};
constexpr std::int64_t DAY_MS = 86'400'000;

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

void CountPlayers(SqlConnection& c, Board board, int level, const std::string& period,
                  std::int64_t value, std::int64_t delta) {
  static constexpr std::string_view UPSERT =
      "INSERT INTO board_counts (board, level, period, tier, bucket, players) "
      "VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT (board, level, period, tier, bucket) "
      "DO UPDATE SET players = board_counts.players + excluded.players";
  c.Run(UPSERT, {Kind(board), Level(level), period, std::int64_t{0}, value >> COARSE_SHIFT, delta});
  c.Run(UPSERT, {Kind(board), Level(level), period, std::int64_t{1}, value, delta});
}

// 1 + the number of players above `value` on the board.
std::int64_t RankOf(SqlConnection& c, Board board, int level, const std::string& period,
                    std::int64_t value) {
  const std::int64_t coarse = value >> COARSE_SHIFT;
  const SqlResult above = c.Run(
      "SELECT (SELECT COALESCE(SUM(players), 0) FROM board_counts WHERE board = $1 AND "
      "level = $2 AND period = $3 AND tier = 0 AND bucket > $4) + (SELECT COALESCE(SUM(players), "
      "0) FROM board_counts WHERE board = $1 AND level = $2 AND period = $3 AND tier = 1 AND "
      "bucket > $5 AND bucket < $6)",
      {Kind(board), Level(level), period, coarse, value, (coarse + 1) << COARSE_SHIFT});
  return 1 + above.Int(0, 0);
}

// Brings the player's row of one board and period up to date with a new round or match.
void Record(SqlConnection& c, Board board, int level, const std::string& period,
            std::int64_t player, std::int64_t score) {
  const SqlResult old = c.Run(
      "SELECT value, entries FROM board_values WHERE board = $1 AND level = $2 AND period = $3 "
      "AND player_id = $4",
      {Kind(board), Level(level), period, player});
  const bool had = !old.rows.empty();
  const std::int64_t oldValue = had ? old.Int(0, 0) : 0;
  const std::int64_t entries = (had ? old.Int(0, 1) : 0) + 1;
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
      if (had) return;
      value = score;
      break;
    case Board::RANKING: {
      // The running average of the match scores; a missing or zero ranking reads as 1.
      const std::int64_t current = oldValue == 0 ? 1 : oldValue;
      value = (score + current * (entries - 1)) / entries;
      break;
    }
  }
  if (had) {
    c.Run(
        "UPDATE board_values SET value = $1, entries = $2 WHERE board = $3 AND level = $4 AND "
        "period = $5 AND player_id = $6",
        {value, entries, Kind(board), Level(level), period, player});
    if (value == oldValue) return;
    CountPlayers(c, board, level, period, oldValue, -1);
  } else {
    c.Run(
        "INSERT INTO board_values (board, level, period, player_id, value, entries) "
        "VALUES ($1, $2, $3, $4, $5, $6)",
        {Kind(board), Level(level), period, player, value, entries});
  }
  CountPlayers(c, board, level, period, value, 1);
}

bool Grant(SqlConnection& c, std::int64_t player, std::string_view achievement,
           std::int64_t nowMs) {
  return c.Run(
              "INSERT INTO achievements (player_id, achievement, unlocked_at) VALUES ($1, $2, "
              "$3) ON CONFLICT (player_id, achievement) DO NOTHING",
              {player, std::string(achievement), nowMs})
             .changed == 1;
}

BoardRow RowAt(const SqlResult& result, std::size_t row) {
  return BoardRow{0, result.Int(row, 0), result.Text(row, 1), result.Int(row, 2)};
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
          c.Script(MigrationText(migration, c.IdColumn()));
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
    Grant(c, player.id, Registration::WELCOME, nowMs);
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
        "SELECT player_id, level, games, duration_s, dealt_at, scored_at FROM rounds WHERE id = $1",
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
        "SELECT r.id, r.scored_at, r.games, r.duration_s, r.dealt_at FROM daily_rounds d JOIN "
        "rounds r ON r.id = d.round_id WHERE d.player_id = $1 AND d.day = $2 AND d.level = $3",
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
        "SELECT d.day, d.level, r.score, r.answers, r.duration_s FROM daily_rounds d JOIN rounds "
        "r ON r.id = d.round_id WHERE d.player_id = $1 AND r.scored_at IS NOT NULL ORDER BY "
        "d.day, d.level",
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
  std::optional<Scored> scored;
  Transaction([&](SqlConnection& c) {
    c.Lock(PLAYER_LOCKS + round.player);
    const SqlResult marked = c.Run(
        "UPDATE rounds SET scored_at = $1, score = $2, answers = $3 WHERE id = $4 AND "
        "player_id = $5 AND scored_at IS NULL",
        {round.atMs, round.score, round.answers, round.round, round.player});
    if (marked.changed != 1) return;
    Scored result;
    const SqlResult daily =
        c.Run("SELECT day FROM daily_rounds WHERE round_id = $1", {round.round});
    if (!daily.rows.empty()) {
      Record(c, Board::DAILY, round.level, PeriodKey(Span::DAY, daily.Int(0, 0) * DAY_MS),
             round.player, round.score);
    } else {
      for (Span span : SPANS)
        Record(c, Board::HIGH_SCORE, round.level, PeriodKey(span, round.atMs), round.player,
               round.score);
    }
    if (round.level >= 0 && round.level < Registration::LEVELS &&
        Grant(c, round.player, Registration::FIRST_SCORE[static_cast<std::size_t>(round.level)],
              round.atMs))
      result.granted.emplace_back(Registration::FIRST_SCORE[static_cast<std::size_t>(round.level)]);
    const SqlResult best = c.Run(
        "SELECT value FROM board_values WHERE board = $1 AND level = $2 AND period = $3 AND "
        "player_id = $4",
        {Kind(Board::HIGH_SCORE), Level(round.level), PeriodKey(Span::ALL, 0), round.player});
    result.best = best.rows.empty() ? 0 : best.Int(0, 0);
    scored = std::move(result);
  });
  return scored;
}

MatchRecorded SqlStore::RecordMatch(const CheckedMatch& match) {
  MatchRecorded recorded;
  Transaction([&](SqlConnection& c) {
    c.Lock(PLAYER_LOCKS + match.player);
    auto allTime = [&](Board board) {
      const SqlResult row = c.Run(
          "SELECT value FROM board_values WHERE board = $1 AND level = $2 AND period = $3 AND "
          "player_id = $4",
          {Kind(board), Level(match.level), PeriodKey(Span::ALL, 0), match.player});
      return row.rows.empty() ? std::int64_t{0} : row.Int(0, 0);
    };
    recorded.totalBefore = allTime(Board::TOTAL_MATCHES);
    recorded.rankingBefore = allTime(Board::RANKING);
    for (Span span : SPANS) {
      const std::string period = PeriodKey(span, match.atMs);
      Record(c, Board::TOTAL_MATCHES, match.level, period, match.player, match.score);
      Record(c, Board::RANKING, match.level, period, match.player, match.score);
      Record(c, Board::HIGH_SCORE, match.level, period, match.player, match.score);
    }
    recorded.totalAfter = allTime(Board::TOTAL_MATCHES);
    recorded.rankingAfter = allTime(Board::RANKING);
    if (match.level < 0 || match.level >= Registration::LEVELS) return;
    const auto level = static_cast<std::size_t>(match.level);
    for (std::string_view achievement :
         {Registration::FIRST_MATCH[level], Registration::FIRST_SCORE[level]})
      if (Grant(c, match.player, achievement, match.atMs))
        recorded.granted.emplace_back(achievement);
    if (match.won && Grant(c, match.player, Registration::WINNER[level], match.atMs))
      recorded.granted.emplace_back(Registration::WINNER[level]);
  });
  return recorded;
}

BoardPage SqlStore::ReadBoard(Board board, int level, Span span, std::int64_t nowMs,
                              std::optional<std::int64_t> player, int count) {
  BoardPage page;
  const std::string period = PeriodKey(board == Board::DAILY ? Span::DAY : span, nowMs);
  static constexpr std::string_view ROWS =
      "SELECT v.player_id, p.name, v.value FROM board_values v JOIN players p ON p.id = "
      "v.player_id WHERE v.board = $1 AND v.level = $2 AND v.period = $3 ";
  pool_->With([&](SqlConnection& c) {
    const SqlResult top =
        c.Run(std::string(ROWS) + "ORDER BY v.value DESC, v.player_id DESC LIMIT $4",
              {Kind(board), Level(level), period, std::int64_t{count}});
    for (std::size_t i = 0; i < top.rows.size(); ++i) {
      BoardRow row = RowAt(top, i);
      const bool tie = i > 0 && row.value == page.top.back().value;
      row.rank = tie ? page.top.back().rank : static_cast<std::int64_t>(i) + 1;
      page.top.push_back(std::move(row));
    }
    if (!player) return;
    const SqlResult own = c.Run(std::string(ROWS) + "AND v.player_id = $4",
                                {Kind(board), Level(level), period, *player});
    if (own.rows.empty()) return;
    BoardRow me = RowAt(own, 0);
    me.rank = RankOf(c, board, level, period, me.value);
    const SqlResult above =
        c.Run(std::string(ROWS) +
                  "AND (v.value, v.player_id) > ($4, $5) ORDER BY v.value, v.player_id LIMIT 1",
              {Kind(board), Level(level), period, me.value, me.player});
    const SqlResult below = c.Run(std::string(ROWS) +
                                      "AND (v.value, v.player_id) < ($4, $5) ORDER BY v.value "
                                      "DESC, v.player_id DESC LIMIT 1",
                                  {Kind(board), Level(level), period, me.value, me.player});
    if (!above.rows.empty()) {
      BoardRow row = RowAt(above, 0);
      row.rank = RankOf(c, board, level, period, row.value);
      page.around.push_back(std::move(row));
    }
    page.around.push_back(me);
    if (!below.rows.empty()) {
      BoardRow row = RowAt(below, 0);
      row.rank = RankOf(c, board, level, period, row.value);
      page.around.push_back(std::move(row));
    }
    page.me = std::move(me);
  });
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

}  // namespace games
