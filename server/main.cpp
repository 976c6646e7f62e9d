// tallino-server: the realtime session service of two-player matches and the games service that
// all players share.
#include <atomic>
#include <csignal>
#include <fstream>
#include <sstream>

#include <CLI/CLI.hpp>
#include <spdlog/spdlog.h>

#include "server/games/games_api.h"
#include "server/games/levels.h"
#include "server/games/match_ledger.h"
#include "server/games/postgres_pool.h"
#include "server/games/sql_store.h"
#include "server/games/sqlite_pool.h"
#include "server/http_api.h"
#include "server/matchmaker.h"
#include "server/metrics.h"
#include "server/options.h"
#include "server/server.h"

namespace {

std::atomic<bool> stopRequested{false};

void OnSignal(int) {
  stopRequested.store(true);
}

void AddFlags(CLI::App& app, server::Options& o, long& helloMs, long& idleS, long& linkMs) {
  app.add_option("--bind", o.bind, "Address to listen on")->capture_default_str();
  app.add_option("--port", o.port, "UDP port of the session service (0: any)")
      ->capture_default_str();
  app.add_option("--http-port", o.httpPort, "TCP port of /healthz, /metrics, /config (0: any)")
      ->capture_default_str();
  app.add_option("--config", o.configPath, "Document that /config serves")
      ->check(CLI::ExistingFile);
  app.add_option("--max-peers", o.maxPeers, "Connected peers at most")
      ->check(CLI::Range(1, 4000))
      ->capture_default_str();
  app.add_option("--max-sessions", o.maxSessions, "Sessions at most")
      ->check(CLI::Range(1, 1000000))
      ->capture_default_str();
  app.add_option("--rate", o.messageRate, "Messages per second one peer may send")
      ->check(CLI::Range(0.1, 1e9))
      ->capture_default_str();
  app.add_option("--burst", o.messageBurst, "Messages one peer may send at once")
      ->check(CLI::Range(1.0, 1e9))
      ->capture_default_str();
  app.add_option("--hello-timeout-ms", helloMs, "Time to say hello after connecting")
      ->check(CLI::Range(100L, 600000L))
      ->capture_default_str();
  app.add_option("--idle-timeout", idleS, "Seconds a peer may stay silent")
      ->check(CLI::Range(1L, 86400L))
      ->capture_default_str();
  app.add_option("--link-timeout-ms", linkMs, "Time before a silent link counts as lost")
      ->check(CLI::Range(500L, 120000L))
      ->capture_default_str();
}

// Where the games service keeps its records and how it checks results.
struct GamesFlags {
  std::string db;
  std::size_t dbPool = 8;
  long resultSlackMs = 1000;
  bool testClock = false;
};

void AddGamesFlags(CLI::App& app, GamesFlags& flags) {
  app.add_option("--db", flags.db,
                 "The games service's store: a SQLite file, or postgresql://... of a database "
                 "that several servers share (none: in memory, lost at exit)");
  app.add_option("--db-pool", flags.dbPool, "Connections to PostgreSQL at most")
      ->check(CLI::Range(1, 256))
      ->capture_default_str();
  app.add_option("--result-slack-ms", flags.resultSlackMs,
                 "How much sooner than its end by the server's clock a round's result may come")
      ->check(CLI::Range(0L, 600000L))
      ->capture_default_str();
  app.add_flag("--test-clock", flags.testClock,
               "Tests only: a request may name the day it is about (\"today\")");
}

}  // namespace

int main(int argc, char** argv) {
  server::Options options;
  long helloMs = options.helloTimeout.count();
  long idleS = std::chrono::duration_cast<std::chrono::seconds>(options.idleTimeout).count();
  long linkMs = options.linkTimeout.count();
  CLI::App app{"tallino-server: sessions, matchmaking and relayed calls of two-player matches"};
  app.set_version_flag("--version", "tallino-server " TALLINO_VERSION);
  AddFlags(app, options, helloMs, idleS, linkMs);
  GamesFlags gamesFlags;
  AddGamesFlags(app, gamesFlags);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // --help and --version are a success; every other mistake of the command line is a usage
    // error.
    app.exit(error);
    return error.get_exit_code() == 0 ? 0 : 2;
  }
  options.helloTimeout = std::chrono::milliseconds(helloMs);
  options.idleTimeout = std::chrono::seconds(idleS);
  options.linkTimeout = std::chrono::milliseconds(linkMs);

  std::string config;
  if (!options.configPath.empty()) {
    std::ifstream in(options.configPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
      spdlog::error("cannot read --config {}", options.configPath);
      return 2;
    }
    config = text.str();
  }

  server::Metrics metrics;
  server::LocalMatchmaker matchmaker;
  server::Server sessions(options, matchmaker, metrics);
  std::string error;
  if (!sessions.Open(error)) {
    spdlog::error("{}", error);
    return 1;
  }
  std::string levelProblems;
  games::LevelLists levels = games::ReadLevelLists(config, levelProblems);
  if (!options.configPath.empty() && !levelProblems.empty())
    spdlog::warn("games: --config: {}", levelProblems);
  std::unique_ptr<games::SqlStore> store;
  try {
    std::unique_ptr<games::SqlPool> pool;
    if (games::IsPostgresUrl(gamesFlags.db)) {
      pool = std::make_unique<games::PostgresPool>(gamesFlags.db, gamesFlags.dbPool);
    } else {
      if (gamesFlags.db.empty()) spdlog::warn("games: no --db, the store lives in memory");
      pool = std::make_unique<games::SqlitePool>(gamesFlags.db.empty() ? std::string(":memory:")
                                                                       : gamesFlags.db);
    }
    store = std::make_unique<games::SqlStore>(std::move(pool));
  } catch (const std::exception& error) {
    spdlog::error("{}", error.what());
    return 1;
  }
  // The relay hands over what it carried; the games service reads the running scores from it.
  games::MatchLedger ledger;
  sessions.WatchRelayed(
      [&ledger](std::uint64_t id, const std::string& name, std::int32_t player,
                const std::string& text) { ledger.Carried(id, name, player, text); });
  games::GamesApi gamesApi(
      *store, ledger, std::move(levels),
      games::GamesOptions{gamesFlags.resultSlackMs, 200, 30, gamesFlags.testClock});
  server::HttpApi http(metrics, config, !options.configPath.empty());
  gamesApi.Mount(http.Routes());
  http.AddMetrics([&gamesApi] { return gamesApi.RenderMetrics(); });
  if (!http.Start(options.bind, options.httpPort)) {
    spdlog::error("cannot serve HTTP on {}:{}", options.bind, options.httpPort);
    return 1;
  }
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGINT, OnSignal);
  spdlog::info("tallino-server listening on {}:{} (HTTP {})", options.bind, sessions.Port(),
               http.Port());
  sessions.Run(stopRequested);
  http.Stop();
  spdlog::info("tallino-server stopped");
  return 0;
}
