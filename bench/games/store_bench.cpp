// The games service's store, on one core: checked results stored per second beside the raw
// INSERT of the same rows, and the board answer (top 10, the player's rank and neighbours) at
// 1,000,000 stored scores, p50 and p99. SQLite in a temporary file, and PostgreSQL 15 started in
// a temporary folder when its binaries are there.
//   store_bench [--players N] [--results N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/rules/arrangement_solver.h"
#include "core/rules/round_score.h"
#include "server/games/postgres_pool.h"
#include "server/games/round_check.h"
#include "server/games/sql_store.h"
#include "server/games/sqlite_pool.h"
#include "tests/server/games/postgres_process.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::int64_t NOW = 20810LL * 86'400'000;

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// A dealt round of 20 level-1 games and its true result.
struct Sample {
  games::DealtGames deal;
  games::RoundResult result;
};

Sample MakeSample() {
  Sample sample;
  sample.deal = games::DealtGames{1, {}, 120, NOW - 120'000};
  RoundScore score;
  for (int i = 0; i < 20; ++i) {
    TokenList game{1 + i % 9, -1, 2 + i % 7, -3, 3, -9, (1 + i % 9) + (2 + i % 7) * 3};
    sample.deal.games.push_back(game);
    const std::int64_t tenths = 1100 - i * 40;
    sample.result.answers.push_back({*ArrangementSolver::Solve(game), tenths});
    score.Right(AnswerScore(1, tenths));
  }
  sample.result.score = score.Value();
  return sample;
}

struct Kind {
  std::string name;
  std::function<std::unique_ptr<games::SqlPool>()> open;
};

void Throughput(const Kind& kind, int results) {
  games::SqlStore store(kind.open());
  const Sample sample = MakeSample();
  std::vector<std::int64_t> players, rounds;
  for (int i = 0; i < results; ++i) {
    if (i % 10 == 0)
      players.push_back(
          store.CreatePlayer("P" + std::to_string(i), "h" + std::to_string(i), NOW).id);
    rounds.push_back(store.CreateRound(players.back(), 1, "[]", 120, NOW - 120'000));
  }
  const auto start = Clock::now();
  for (int i = 0; i < results; ++i) {
    games::CheckResult(sample.deal, sample.result, NOW, 1000);
    store.ScoreRound(games::CheckedRound{rounds[static_cast<std::size_t>(i)],
                                         players[static_cast<std::size_t>(i / 10)], 1,
                                         sample.result.score + i, "{}", NOW});
  }
  const double checked = results / Seconds(Clock::now() - start);
  // The two halves apart: the rules' check of the same result, and the store's part of it.
  const auto checkStart = Clock::now();
  for (int i = 0; i < results; ++i) games::CheckResult(sample.deal, sample.result, NOW, 1000);
  const double checks = results / Seconds(Clock::now() - checkStart);
  std::vector<std::int64_t> more;
  for (int i = 0; i < results; ++i)
    more.push_back(
        store.CreateRound(players[static_cast<std::size_t>(i / 10)], 1, "[]", 120, NOW - 120'000));
  const auto storeStart = Clock::now();
  for (int i = 0; i < results; ++i)
    store.ScoreRound(games::CheckedRound{more[static_cast<std::size_t>(i)],
                                         players[static_cast<std::size_t>(i / 10)], 1,
                                         sample.result.score + results + i, "{}", NOW});
  const double stored = results / Seconds(Clock::now() - storeStart);
  // Each of those beat the player's best on every span, the store's costliest result; most
  // rounds beat none, and change no board row.
  std::vector<std::int64_t> lower;
  for (int i = 0; i < results; ++i)
    lower.push_back(
        store.CreateRound(players[static_cast<std::size_t>(i / 10)], 1, "[]", 120, NOW - 120'000));
  const auto lowerStart = Clock::now();
  for (int i = 0; i < results; ++i)
    store.ScoreRound(games::CheckedRound{lower[static_cast<std::size_t>(i)],
                                         players[static_cast<std::size_t>(i / 10)], 1,
                                         sample.result.score, "{}", NOW});
  const double storedLower = results / Seconds(Clock::now() - lowerStart);
  // The raw INSERT of the same rows, one transaction each, on the same kind of database.
  auto pool = kind.open();
  pool->With([&](games::SqlConnection& c) {
    c.Script(
        "CREATE TABLE IF NOT EXISTS raw_results (round BIGINT, player BIGINT, score BIGINT, "
        "answers TEXT)");
  });
  const auto rawStart = Clock::now();
  for (int i = 0; i < results; ++i) {
    pool->With([&](games::SqlConnection& c) {
      c.Begin();
      c.Run("INSERT INTO raw_results (round, player, score, answers) VALUES ($1, $2, $3, $4)",
            {rounds[static_cast<std::size_t>(i)], players[static_cast<std::size_t>(i / 10)],
             sample.result.score + i, std::string("{}")});
      c.Commit();
    });
  }
  const double raw = results / Seconds(Clock::now() - rawStart);
  std::printf("%-8s results checked and stored: %8.0f/s   raw INSERT: %8.0f/s   ratio %.2f\n",
              kind.name.c_str(), checked, raw, checked / raw);
  std::printf("%-8s   of which the check alone: %8.0f/s, the store alone: %8.0f/s (%.2f of raw)\n",
              kind.name.c_str(), checks, stored, stored / raw);
  std::printf("%-8s   the store alone, a result under the player's best: %8.0f/s (%.2f of raw)\n",
              kind.name.c_str(), storedLower, storedLower / raw);
}

void Boards(const Kind& kind, int players) {
  games::SqlStore store(kind.open());
  // A million players with a score each, written straight into the schema's tables in one
  // transaction: the board rows and the counts per value the ranks come from.
  std::mt19937_64 random(7);
  std::uniform_int_distribution<std::int64_t> scores(1, 300000);
  auto pool = kind.open();
  const auto fillStart = Clock::now();
  pool->With([&](games::SqlConnection& c) {
    c.Begin();
    std::vector<std::int64_t> values(static_cast<std::size_t>(players));
    for (int i = 0; i < players; ++i) {
      const std::int64_t id = i + 1;
      values[static_cast<std::size_t>(i)] = scores(random);
      c.Run(
          "INSERT INTO players (id, name, name_key, token_hash, created_at) VALUES ($1, $2, $3, "
          "$4, 0)",
          {id, "P" + std::to_string(id), "p" + std::to_string(id), "t" + std::to_string(id)});
      c.Run(
          "INSERT INTO board_values (board, level, period, player_id, value, entries) VALUES "
          "(0, 0, 'all', $1, $2, 1)",
          {id, values[static_cast<std::size_t>(i)]});
    }
    std::map<std::pair<int, std::int64_t>, std::int64_t> counts;
    for (std::int64_t v : values) {
      ++counts[{0, v >> 9}];
      ++counts[{1, v}];
    }
    for (const auto& [key, n] : counts)
      c.Run(
          "INSERT INTO board_counts (board, level, period, tier, bucket, players) VALUES (0, 0, "
          "'all', $1, $2, $3)",
          {std::int64_t{key.first}, key.second, n});
    c.Commit();
    // The planner's statistics, as a database that grew over time would have them.
    c.Script("ANALYZE");
  });
  const double fill = Seconds(Clock::now() - fillStart);
  std::vector<double> ms;
  std::uniform_int_distribution<std::int64_t> anyone(1, players);
  for (int i = 0; i < 2000; ++i) {
    const auto start = Clock::now();
    const games::BoardPage page =
        store.ReadBoard(games::Board::HIGH_SCORE, 0, games::Span::ALL, NOW, anyone(random), 10);
    ms.push_back(Seconds(Clock::now() - start) * 1000);
    if (!page.me || page.top.size() != 10) std::printf("a board answer lacks rows\n");
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%-8s board answer at %d scores (filled in %.1f s): p50 %.3f ms  p99 %.3f ms\n",
              kind.name.c_str(), players, fill, ms[ms.size() / 2], ms[ms.size() * 99 / 100]);
}

}  // namespace

int main(int argc, char** argv) {
  int players = 1'000'000, results = 5000;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--players") == 0) players = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--results") == 0) results = std::atoi(argv[i + 1]);
  }
  char folder[] = "/tmp/tallino-store-bench-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  int files = 0;
  std::vector<Kind> kinds{{"SQLite", [&] {
                             return std::make_unique<games::SqlitePool>(
                                 std::string(folder) + "/games" + std::to_string(files / 2) +
                                 ".db");
                           }}};
  std::unique_ptr<PostgresProcess> postgres;
  std::string database;
  if (std::filesystem::exists("/usr/lib/postgresql/15/bin/postgres")) {
    postgres = std::make_unique<PostgresProcess>();
    kinds.push_back(
        {"Postgres", [&] { return std::make_unique<games::PostgresPool>(database, 1); }});
  }
  for (const Kind& kind : kinds) {
    if (kind.name == "Postgres") database = postgres->CreateDatabase();
    Throughput(kind, results);
    files += 2;
    if (kind.name == "Postgres") database = postgres->CreateDatabase();
    Boards(kind, players);
    files += 2;
  }
  std::filesystem::remove_all(folder);
  return 0;
}
