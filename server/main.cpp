// tallino-server: the realtime session service of two-player matches and the games service that
// all players share.
#include <atomic>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include <CLI/CLI.hpp>
#include <spdlog/spdlog.h>

#include "server/games/credentials.h"
#include "server/games/games_api.h"
#include "server/games/levels.h"
#include "server/games/match_ledger.h"
#include "server/games/postgres_pool.h"
#include "server/games/seat_ticket.h"
#include "server/games/sql_store.h"
#include "server/games/sqlite_pool.h"
#include "server/http_api.h"
#include "server/local_matchmaker.h"
#include "server/log.h"
#include "server/metrics.h"
#include "server/options.h"
#include "server/redis_matchmaker.h"
#include "server/relay.h"
#include "server/systemd_notify.h"

namespace {

// The first SIGTERM or SIGINT drains: running matches go on, no new ones start. A second one
// stops at once.
std::atomic<bool> drainRequested{false};
// Set by the second signal. Both flags are handed to the relay's Run, which is how a signal
// reaches it.
std::atomic<bool> stopRequested{false};

void OnSignal(int) {
  // The exchange returns the old value: the first signal finds false and only asks for a drain,
  // the second finds true and asks for a stop. Setting atomics is about all a signal handler may
  // do, so logging and clean-up stay in main.
  if (drainRequested.exchange(true)) stopRequested.store(true);
}

// The durations on the command line, in the units an operator thinks in.
struct Durations {
  // Plain numbers for CLI11 to parse. Main fills them from the defaults in Options, in the order
  // they are declared here, and turns them back into durations after parsing; a reordered member
  // would take another one's default.
  long helloMs;
  long idleS;
  long lobbyIdleS;
  long linkMs;
  long drainS;
  long busyPollUs;
};

// Ties each flag to a field of `o` or `d`. Both must hold their defaults before this call, because
// capture_default_str takes the value found now as the one that the help shows.
void AddFlags(CLI::App& app, server::Options& o, Durations& d) {
  app.add_option("--bind", o.bind, "Address of the session service's UDP port")
      ->capture_default_str();
  app.add_option("--http-bind", o.httpBind,
                 "Address of the HTTP port (/healthz, /readyz, /metrics, /config, /v1)")
      ->capture_default_str();
  app.add_option("--port", o.port, "UDP port of the session service (0: any)")
      ->capture_default_str();
  app.add_option("--ws-port", o.webSocketPort,
                 "TCP port of the WebSocket door for browsers (0: any; none unless given)");
  app.add_option("--http-port", o.httpPort, "TCP port of /healthz, /metrics, /config (0: any)")
      ->capture_default_str();
  // --config is its older name, kept for the command lines in use.
  app.add_option("--game-document,--config", o.configPath, "Game document that /config serves")
      ->check(CLI::ExistingFile);
  app.add_option("--relay-threads", o.relayThreads,
                 "Relay loops, a thread and a UDP port each from --port on (and --ws-port on)")
      ->check(CLI::Range(1, 64))
      ->capture_default_str();
  // The upper limit is the most relay threads times the peers of one: 64 * 4,087 = 261,568. It
  // does not depend on the --relay-threads given.
  app.add_option("--max-peers", o.maxPeers, "Connected peers at most (4,087 a relay thread)")
      ->check(CLI::Range(1, 64 * 4087))
      ->capture_default_str();
  app.add_option("--max-sessions", o.maxSessions, "Sessions at most")
      ->check(CLI::Range(1, 1000000))
      ->capture_default_str();
  app.add_option("--max-peers-per-address", o.maxPeersPerAddress,
                 "Connected peers one IP address may hold")
      ->check(CLI::Range(1, 64 * 4087))
      ->capture_default_str();
  app.add_option("--max-sessions-per-address", o.maxSessionsPerAddress,
                 "Sessions one IP address may host")
      ->check(CLI::Range(1, 1000000))
      ->capture_default_str();
  app.add_option("--max-hellos-per-address", o.maxHellosPerAddress,
                 "Connections of one IP address that have not said hello yet")
      ->check(CLI::Range(1, 4000))
      ->capture_default_str();
  app.add_option("--connect-rate", o.connectRate,
                 "Connect attempts per second one IP address may make")
      ->check(CLI::Range(0.1, 1e9))
      ->capture_default_str();
  app.add_option("--rate", o.messageRate, "Messages per second one peer may send")
      ->check(CLI::Range(0.1, 1e9))
      ->capture_default_str();
  app.add_option("--burst", o.messageBurst, "Messages one peer may send at once")
      ->check(CLI::Range(1.0, 1e9))
      ->capture_default_str();
  app.add_option("--hello-timeout-ms", d.helloMs, "Time to say hello after connecting")
      ->check(CLI::Range(100L, 600000L))
      ->capture_default_str();
  app.add_option("--idle-timeout", d.idleS, "Seconds a peer may stay silent")
      ->check(CLI::Range(1L, 86400L))
      ->capture_default_str();
  app.add_option("--lobby-idle-timeout", d.lobbyIdleS,
                 "Seconds a peer in no session may stay silent")
      ->check(CLI::Range(1L, 86400L))
      ->capture_default_str();
  app.add_option("--link-timeout-ms", d.linkMs, "Time before a silent link counts as lost")
      ->check(CLI::Range(500L, 120000L))
      ->capture_default_str();
  app.add_option("--busy-poll-us", d.busyPollUs,
                 "Microseconds a relay loop keeps looking for messages after some came, before "
                 "it sleeps: lower latency for up to a core a loop (0: none)")
      ->check(CLI::Range(0L, 100000L))
      ->capture_default_str();
  app.add_option("--drain-timeout", d.drainS,
                 "Seconds running matches may go on after SIGTERM (0: stop at once)")
      ->check(CLI::Range(0L, 86400L))
      ->capture_default_str();
  app.add_option("--matchmaker", o.matchmaker,
                 "redis://HOST:PORT: the matchmaking directory and room codes that several "
                 "servers share (none: this server's own, in memory)")
      ->check([](const std::string& url) {
        // For CLI11 an empty string means the value is accepted, and any other text is the error
        // shown. Main relies on this check when it reads the parsed URL without testing it again.
        return server::RedisMatchmaker::ParseUrl(url) ? std::string()
                                                      : std::string("expected redis://HOST:PORT");
      });
  const CLI::Validator address(
      [](std::string& text) {
        const std::size_t colon = text.rfind(':');
        // The order matters: std::stoul runs only once the port is known to be one to five digits,
        // so it cannot throw. "play:7777" passes, ":7777" has no host, "play:" has no port, and
        // "play:70000" gets as far as the last comparison. The host may have 64 characters at
        // most.
        const bool fits = colon != std::string::npos && colon > 0 && colon + 1 < text.size() &&
                          colon <= 64 &&
                          text.find_first_not_of("0123456789", colon + 1) == std::string::npos &&
                          text.size() - colon - 1 <= 5 && std::stoul(text.substr(colon + 1)) >= 1 &&
                          std::stoul(text.substr(colon + 1)) <= 65535;
        return fits ? std::string() : std::string("expected HOST:PORT");
      },
      "HOST:PORT");
  app.add_option("--advertise", o.advertise,
                 "HOST:PORT players reach the UDP port at, where the other servers send them "
                 "(default: --bind and the port taken)")
      ->check(address);
  app.add_option("--advertise-ws", o.advertiseWebSocket,
                 "HOST:PORT browsers reach the WebSocket door at (default: --advertise's host "
                 "and the WebSocket port)")
      ->check(address);
}

struct LogFlags {
  std::string format = "text";
  std::string level = "info";
};

// The levels accepted are names that spdlog's from_str reads. It turns an unknown name into "off",
// so a misspelt one let through here would silence the log.
void AddLogFlags(CLI::App& app, LogFlags& flags) {
  app.add_option("--log-format", flags.format, "Lines on standard error: text, or json")
      ->check(CLI::IsMember({"text", "json"}))
      ->capture_default_str();
  app.add_option("--log-level", flags.level, "The least level logged")
      ->check(CLI::IsMember({"trace", "debug", "info", "warn", "error", "critical", "off"}))
      ->capture_default_str();
}

// Every setting may come from the environment too: --max-peers from TALLINO_MAX_PEERS. The
// settings file, --settings or TALLINO_SETTINGS, names them without dashes ("max-peers = 100").
// CLI11 takes the command line first, then the settings file, then the environment.
void AddOtherSources(CLI::App& app) {
  // Covers the options added so far, so it has to run after the Add...Flags calls; one added later
  // would get no variable.
  for (CLI::Option* option : app.get_options()) {
    const auto& names = option->get_lnames();
    // The first long name decides: --game-document, not its alias --config, gives
    // TALLINO_GAME_DOCUMENT. Help and version are left out because they are actions, not settings.
    if (names.empty() || names.front() == "help" || names.front() == "version") continue;
    std::string env = "TALLINO_";
    for (char c : names.front()) env += c == '-' ? '_' : static_cast<char>(std::toupper(c));
    option->envname(env);
  }
  const char* settings = std::getenv("TALLINO_SETTINGS");
  // A variable that is set but empty counts as not given.
  const bool fromEnv = settings != nullptr && settings[0] != '\0';
  // The last argument makes the file required when its path came from the environment, so a wrong
  // path there is an error; with no path at all the server runs without a file.
  app.set_config("--settings", fromEnv ? settings : "",
                 "Settings file (TOML): name = value, a line each, the flags' names", fromEnv);
  // A misspelt name in the file is a mistake, not a setting to ignore.
  app.allow_config_extras(CLI::config_extras_mode::error);
}

// Where the games service keeps its records and how it checks results.
struct GamesFlags {
  // Empty selects an in-memory SQLite store, a PostgreSQL URL selects the shared database, and
  // anything else is taken as a SQLite file. The pool size below matters for PostgreSQL alone.
  std::string db;
  std::size_t dbPool = 8;
  long resultSlackMs = 1000;
  long matchWaitMs = 2000;
  double rate = 20;
  double burst = 40;
  std::vector<std::string> corsOrigins;
  std::string tlsCert;
  std::string tlsKey;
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
  app.add_option("--match-wait-ms", flags.matchWaitMs,
                 "How long a match's result may wait for the relay to carry the score it names")
      ->check(CLI::Range(0L, 60000L))
      ->capture_default_str();
  app.add_option("--games-rate", flags.rate,
                 "Games API requests a second one address, or one player, may make")
      ->check(CLI::Range(0.1, 1e6))
      ->capture_default_str();
  app.add_option("--games-burst", flags.burst, "Games API requests one may make at once")
      ->check(CLI::Range(1.0, 1e6))
      ->capture_default_str();
  app.add_option("--cors-origin", flags.corsOrigins,
                 "An origin whose browser pages may call the games API (repeat for more)");
  auto* cert = app.add_option("--tls-cert", flags.tlsCert, "PEM certificate: serve HTTPS only")
                   ->check(CLI::ExistingFile);
  auto* key = app.add_option("--tls-key", flags.tlsKey, "PEM private key of --tls-cert")
                  ->check(CLI::ExistingFile);
  // Each needs the other, so giving just one is a usage error. That is why main can test the
  // certificate alone to choose between HTTP and HTTPS.
  cert->needs(key);
  key->needs(cert);
  app.add_flag("--test-clock", flags.testClock,
               "Tests only: a request may name the day it is about (\"today\")");
}

}  // namespace

int main(int argc, char** argv) {
  server::Options options;
  using std::chrono::duration_cast;
  using std::chrono::seconds;
  // The defaults are taken in the units of the flags before AddFlags captures them. Where count()
  // is used without a cast, the number is right only while the field in Options keeps its unit, so
  // a change of type there needs a cast here.
  Durations d{options.helloTimeout.count(),
              duration_cast<seconds>(options.idleTimeout).count(),
              duration_cast<seconds>(options.lobbyIdleTimeout).count(),
              options.linkTimeout.count(),
              options.drainTimeout.count(),
              options.busyPoll.count()};
  CLI::App app{"tallino-server: sessions, matchmaking and relayed calls of two-player matches"};
  app.set_version_flag("--version", "tallino-server " TALLINO_VERSION);
  AddFlags(app, options, d);
  GamesFlags gamesFlags;
  AddGamesFlags(app, gamesFlags);
  LogFlags logFlags;
  AddLogFlags(app, logFlags);
  // Comes last of the set-up calls, as it walks over the options that exist by now.
  AddOtherSources(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // --help and --version are a success; every other mistake of the command line is a usage
    // error.
    app.exit(error);
    // CLI11 has a different code for each kind of mistake; they are folded into 2, which the
    // checks of the settings below return too. A failure to open, connect or bind returns 1
    // instead.
    return error.get_exit_code() == 0 ? 0 : 2;
  }
  // Puts the parsed numbers back into Options before the relay is built from it.
  options.helloTimeout = std::chrono::milliseconds(d.helloMs);
  options.idleTimeout = seconds(d.idleS);
  options.lobbyIdleTimeout = seconds(d.lobbyIdleS);
  options.linkTimeout = std::chrono::milliseconds(d.linkMs);
  options.drainTimeout = seconds(d.drainS);
  options.busyPoll = std::chrono::microseconds(d.busyPollUs);
  // Needs the parsed flags, and comes before the first line that main logs itself, so those lines
  // have the chosen format and level.
  server::SetUpLogging(
      logFlags.format == "json" ? server::LogFormat::JSON : server::LogFormat::TEXT,
      spdlog::level::from_str(logFlags.level));

  std::string config;
  if (!options.configPath.empty()) {
    std::ifstream in(options.configPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // The input stream is tested, not `text`: an empty file makes the insertion fail on `text`
    // alone and is accepted as an empty document, while a file that could not be opened leaves
    // `in` failed.
    if (!in) {
      spdlog::error("cannot read --game-document {}", options.configPath);
      return 2;
    }
    config = text.str();
  }

  // Declared ahead of the matchmaker, the relay and the HTTP server, which are given references to
  // it, so it is destroyed after them.
  server::Metrics metrics;
  metrics.version = TALLINO_VERSION;
  std::unique_ptr<server::Matchmaker> matchmaker;
  // A second, non-owning view of the matchmaker, null when the directory is local. It is kept
  // because Advertise and Connect are called on the Redis type further down.
  server::RedisMatchmaker* shared = nullptr;
  if (options.matchmaker.empty()) {
    matchmaker = std::make_unique<server::LocalMatchmaker>();
  } else {
    if (options.advertise.empty() && options.bind == "0.0.0.0") {
      spdlog::error(
          "--matchmaker: give --advertise HOST:PORT, the address players reach this "
          "server at (--bind is 0.0.0.0)");
      return 2;
    }
    // Holds a value here, as the option's check has already refused a URL that does not parse.
    const auto redis = server::RedisMatchmaker::ParseUrl(options.matchmaker);
    server::RedisSettings settings;
    settings.host = redis->first;
    settings.port = redis->second;
    auto made = std::make_unique<server::RedisMatchmaker>(settings, metrics);
    // Taken before the move, which leaves `made` empty.
    shared = made.get();
    matchmaker = std::move(made);
  }
  server::Relay sessions(options, *matchmaker, metrics);
  std::string error;
  // Opens the ports before anything is advertised: with port 0 the number to advertise is known
  // only once the system has chosen it.
  if (!sessions.Open(error)) {
    spdlog::error("{}", error);
    return 1;
  }
  if (shared) {
    const std::string address = options.advertise.empty()
                                    ? options.bind + ":" + std::to_string(sessions.Port())
                                    : options.advertise;
    std::string webSocket = options.advertiseWebSocket;
    // Without an address of its own the WebSocket door borrows the host of the main one:
    // "play:7777" and WebSocket port 7780 give "play:7780". With no such door the text stays
    // empty.
    if (webSocket.empty() && sessions.WebSocketPort() != 0) {
      webSocket =
          address.substr(0, address.rfind(':')) + ":" + std::to_string(sessions.WebSocketPort());
    }
    shared->Advertise(address, webSocket);
    if (!shared->Connect(error)) {
      spdlog::error("--matchmaker: {}", error);
      return 1;
    }
    spdlog::info("matchmaking shared through {} as {}", options.matchmaker, address);
  }
  std::string levelProblems;
  games::LevelLists levels = games::ReadLevelLists(config, levelProblems);
  // The levels are read even without a document, from an empty text, and problems are then not
  // worth a warning. With a document they are logged and the start goes on.
  if (!options.configPath.empty() && !levelProblems.empty())
    spdlog::warn("games: --game-document: {}", levelProblems);
  // Declared outside the try block because the ledger and the games API hold on to the store until
  // main ends. An exception from the pool or the store ends the start with code 1.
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
  // The relay hands over what it carried and the seat claims players joined with; the games
  // service reads the running scores from the one and binds each seat to its account by the
  // other. The claims are signed with a secret every server of the community shares.
  // Waiting results hold a quarter of the HTTP threads at most: the rest serve everything else.
  games::MatchLedger ledger(*store,
                            games::ClaimWaits{std::chrono::milliseconds(gamesFlags.matchWaitMs),
                                              server::HttpApi::MAX_CONNECTIONS / 4});
  const games::SeatTickets tickets(store->Setting("seat_ticket_secret", games::NewToken()));
  // Registered before the relay's Run is called. The callback holds the ledger by reference, so it
  // must not be called once the ledger is gone.
  sessions.WatchRelayed(
      [&ledger](const std::string& session, std::int32_t player, std::string_view text) {
        ledger.Carried(session, player, text);
      });
  sessions.WatchSeated(
      [&ledger, &tickets](const std::string& id, std::int32_t player, const std::string& ticket) {
        // Wall-clock time, because a claim may be checked by another process than the one that
        // issued it, and a steady clock's count means nothing outside its own machine.
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        // Only a claim that verifies yields an account, and only then is the ledger told who holds
        // the seat.
        if (const std::optional<std::int64_t> account = tickets.Verify(ticket, now)) {
          ledger.Seated(id, player, *account);
          spdlog::info("games: session {} seat {} joined by player {}", id, player, *account);
        } else {
          // The callback returns nothing to the relay, so this branch just logs and binds no
          // account to the seat.
          spdlog::info("games: session {} seat {} came with a seat claim that does not hold", id,
                       player);
        }
      });
  games::GamesOptions gamesOptions;
  gamesOptions.resultSlackMs = gamesFlags.resultSlackMs;
  gamesOptions.rate = gamesFlags.rate;
  gamesOptions.burst = gamesFlags.burst;
  gamesOptions.corsOrigins = gamesFlags.corsOrigins;
  gamesOptions.testClock = gamesFlags.testClock;
  // Takes over `levels`, which must not be read after this line.
  games::GamesApi gamesApi(*store, ledger, tickets, std::move(levels), gamesOptions);
  const server::HttpApi::Tls tls{gamesFlags.tlsCert, gamesFlags.tlsKey};
  // Declared after gamesApi and so destroyed first: its destructor stops the server and joins the
  // thread before the objects behind the routes go, on an early return too. The flag passed says
  // that a document was named, so an empty one is still served rather than answered with 404.
  server::HttpApi http(metrics, config, !options.configPath.empty(),
                       gamesFlags.tlsCert.empty() ? nullptr : &tls);
  // The routes and the extra metrics go in before Start, because the listening thread reads both
  // without a lock.
  gamesApi.Mount(http.Routes());
  http.AddMetrics([&gamesApi] { return gamesApi.RenderMetrics(); });
  // False means that the port could not be bound or that the certificate or key could not be used,
  // hence the hint in the HTTPS message: the "S" there completes the word "HTTP".
  if (!http.Start(options.httpBind, options.httpPort)) {
    spdlog::error("cannot serve HTTP{} on {}:{}",
                  gamesFlags.tlsCert.empty() ? "" : "S (check --tls-cert and --tls-key)",
                  options.httpBind, options.httpPort);
    return 1;
  }
  // Main installs its handlers only now. A signal during the start-up above keeps its default
  // action and ends the process, with no match running that would need a drain.
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGINT, OnSignal);
  spdlog::info("tallino-server listening on {}:{} (HTTP {})", options.bind, sessions.Port(),
               http.Port());
  spdlog::info("HTTP on {}:{}", options.httpBind, http.Port());
  // Sent once the session ports and the HTTP port are open, so that a unit waiting for this
  // message starts after them.
  server::NotifySystemd("READY=1");
  // Blocks for the life of the server; what follows is the orderly stop.
  sessions.Run(stopRequested, drainRequested);
  // Results that wait are answered at once, so that no thread holds up the stop.
  ledger.EndWaits();
  // Joins the listening thread while the games API, the ledger and the store, which the routes
  // use, still exist.
  http.Stop();
  spdlog::info("tallino-server stopped");
  return 0;
}
