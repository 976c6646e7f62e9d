// The games service's store, on one core: checked results stored per second beside the raw
// INSERT of the same rows, posted one at a time and by several posters at once, and the board
// answer (top 10, the player's rank and neighbours) at 1,000,000 stored scores, p50 and p99. SQLite
// in a temporary file, and PostgreSQL 15 started in a temporary folder when its binaries are there.
//   store_bench [--players N (0: no board answers)] [--results N] [--posters N]
//               [--sqlite-sync full|normal (the store's own: full)]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>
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

// The answers as the service keeps them: each game's tokens in tapped order and tenths left.
std::string AnswersText(const Sample& sample) {
  std::string text = "{\"answers\":[";
  for (const games::Answer& answer : sample.result.answers) {
    text += text.back() == '[' ? "{\"tokens\":[" : ",{\"tokens\":[";
    for (std::size_t i = 0; i < answer.tokens.size(); ++i)
      text += (i ? "," : "") + std::to_string(answer.tokens[i]);
    text += "],\"tenths\":" + std::to_string(answer.tenths) + "}";
  }
  return text + "],\"wrong\":0}";
}

// Runs `post(i)` for results 0..count-1 on `posters` threads, each a run of consecutive
// results (and so its own players), in order; results per second.
double Post(int count, int posters, const std::function<void(int)>& post) {
  const auto start = Clock::now();
  std::vector<std::thread> threads;
  for (int t = 0; t < posters; ++t)
    threads.emplace_back([&, t] {
      for (int i = count * t / posters; i < count * (t + 1) / posters; ++i) post(i);
    });
  for (std::thread& thread : threads) thread.join();
  return count / Seconds(Clock::now() - start);
}

void Throughput(const Kind& kind, int results, int posters, const std::string& sync) {
  auto storePool = kind.open();
  auto rawPool = kind.open();
  for (games::SqlPool* pool : {storePool.get(), rawPool.get()})
    if (!sync.empty())
      pool->With([&](games::SqlConnection& c) { c.Script("PRAGMA synchronous = " + sync); });
  games::SqlStore store(std::move(storePool));
  const Sample sample = MakeSample();
  const std::string answers = AnswersText(sample);
  std::vector<std::int64_t> players;
  for (int i = 0; i < results; i += 10)
    players.push_back(store.CreatePlayer("P" + std::to_string(i), "h" + std::to_string(i), NOW).id);
  auto playerOf = [&](int i) { return players[static_cast<std::size_t>(i / 10)]; };
  auto deal = [&] {
    std::vector<std::int64_t> rounds;
    for (int i = 0; i < results; ++i)
      rounds.push_back(store.CreateRound(playerOf(i), 1, "[]", 120, NOW - 120'000));
    return rounds;
  };
  // The rows a result stores, written plainly: its round's row and its three board rows (the
  // best of all time, of the week and of the day), one transaction each.
  rawPool->With([&](games::SqlConnection& c) {
    c.Script(
        "CREATE TABLE raw_rounds (id BIGINT, player_id BIGINT, level INTEGER, scored_at BIGINT, "
        "score BIGINT, answers TEXT); CREATE TABLE raw_boards (board INTEGER, level INTEGER, "
        "period TEXT, player_id BIGINT, value BIGINT, entries BIGINT)");
  });
  std::int64_t rawRound = 0;
  std::mutex rawMutex;
  auto raw = [&](int i) {
    std::int64_t id = 0;
    {
      std::lock_guard lock(rawMutex);
      id = ++rawRound;
    }
    const std::int64_t player = playerOf(i), score = sample.result.score + i;
    rawPool->With([&](games::SqlConnection& c) {
      c.Begin();
      c.Run(
          "INSERT INTO raw_rounds (id, player_id, level, scored_at, score, answers) VALUES ($1, "
          "$2, 1, $3, $4, $5)",
          {id, player, NOW, score, answers});
      c.Run(
          "INSERT INTO raw_boards (board, level, period, player_id, value, entries) VALUES (0, 1, "
          "'all', $1, $2, 1), (0, 1, 'w20804', $1, $2, 1), (0, 1, 'd20810', $1, $2, 1)",
          {player, score});
      c.Commit();
    });
  };
  // Each result beats its player's best on every span, the store's costliest result.
  std::int64_t base = sample.result.score;
  auto checked = [&](const std::vector<std::int64_t>& rounds, bool check) {
    return [&, check](int i) {
      if (check) games::CheckResult(sample.deal, sample.result, NOW, 1000);
      store.ScoreRound(games::CheckedRound{rounds[static_cast<std::size_t>(i)], playerOf(i), 1,
                                           base + i, answers, NOW});
    };
  };
  for (int run : {1, posters}) {
    base += results;
    const std::vector<std::int64_t> rounds = deal();
    const double stored = Post(results, run, checked(rounds, true));
    const double rawRate = Post(results, run, raw);
    std::printf("%-8s %d poster(s): checked and stored %7.0f/s   raw INSERT %7.0f/s   ratio %.2f\n",
                kind.name.c_str(), run, stored, rawRate, stored / rawRate);
  }
  // The two halves apart, one poster: the rules' check, and the store's part of the result.
  const double checks =
      Post(results, 1, [&](int) { games::CheckResult(sample.deal, sample.result, NOW, 1000); });
  base += results;
  const double storeAlone = Post(results, 1, checked(deal(), false));
  // Most rounds beat no best and change no board row.
  base = sample.result.score;
  const double lower = Post(results, 1, checked(deal(), false));
  std::printf(
      "%-8s   1 poster: the check alone %7.0f/s, the store alone %7.0f/s, the store of a "
      "result under the best %7.0f/s\n",
      kind.name.c_str(), checks, storeAlone, lower);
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
  int players = 1'000'000, results = 5000, posters = 8;
  std::string sync;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--players") == 0) players = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--results") == 0) results = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--posters") == 0) posters = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--sqlite-sync") == 0) sync = argv[i + 1];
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
    kinds.push_back({"Postgres", [&] {
                       return std::make_unique<games::PostgresPool>(
                           database, static_cast<std::size_t>(posters));
                     }});
  }
  // The bench's threads share one core (PostgreSQL, started before, keeps its own).
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  sched_setaffinity(0, sizeof one, &one);
  for (const Kind& kind : kinds) {
    if (kind.name == "Postgres") database = postgres->CreateDatabase();
    Throughput(kind, results, posters, kind.name == "SQLite" ? sync : "");
    files += 2;
    if (players == 0) continue;
    if (kind.name == "Postgres") database = postgres->CreateDatabase();
    Boards(kind, players);
    files += 2;
  }
  std::filesystem::remove_all(folder);
  return 0;
}
