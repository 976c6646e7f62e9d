// tallino-server: the realtime session service of two-player matches.
#include <atomic>
#include <csignal>
#include <fstream>
#include <sstream>

#include <CLI/CLI.hpp>
#include <spdlog/spdlog.h>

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
  app.add_option("--ws-port", o.webSocketPort,
                 "TCP port of the WebSocket door for browsers (0: any; none unless given)");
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

}  // namespace

int main(int argc, char** argv) {
  server::Options options;
  long helloMs = options.helloTimeout.count();
  long idleS = std::chrono::duration_cast<std::chrono::seconds>(options.idleTimeout).count();
  long linkMs = options.linkTimeout.count();
  CLI::App app{"tallino-server: sessions, matchmaking and relayed calls of two-player matches"};
  AddFlags(app, options, helloMs, idleS, linkMs);
  CLI11_PARSE(app, argc, argv);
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
  server::HttpApi http(metrics, config, !options.configPath.empty());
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
