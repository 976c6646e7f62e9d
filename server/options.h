#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace server {

// Everything an operator can set on the command line, with the defaults of a small host.
struct Options {
  std::string bind = "127.0.0.1";
  std::string httpBind =
      "127.0.0.1";                // of /healthz, /metrics and the games API: private by default
  std::uint16_t port = 7777;      // 0: any free port (logged at start)
  std::uint16_t httpPort = 7778;  // 0: any free port (logged at start)
  // The WebSocket listener for browsers (TCP); none unless set, 0: any free port (logged).
  std::optional<std::uint16_t> webSocketPort;
  std::string configPath;  // the game document /config serves; none: 404
  // Relay loops, a thread and a UDP port each (the i-th from `port` on): one per core to use.
  std::size_t relayThreads = 1;
  std::size_t maxPeers = 4000;  // over every loop; a loop's ENet host holds at most 4,087
  std::size_t maxSessions = 4000;
  // What one IP address may hold: a household behind one router plays several matches, one
  // machine never takes a server.
  std::size_t maxPeersPerAddress = 16;
  std::size_t maxSessionsPerAddress = 8;
  std::size_t maxHellosPerAddress = 4;  // connected, no hello yet
  double connectRate = 10;              // connect attempts per second and address, on average
  double messageRate = 30;              // messages a peer may send per second, on average
  double messageBurst = 60;             // and at once
  std::chrono::milliseconds helloTimeout{5000};       // to say hello after connecting
  std::chrono::milliseconds idleTimeout{900000};      // with no message at all
  std::chrono::milliseconds lobbyIdleTimeout{60000};  // likewise, for a peer in no session
  // A peer whose dropped share of messages stays above this over a window is sent away.
  double floodShare = 0.5;
  std::chrono::milliseconds floodWindow{5000};
  std::chrono::milliseconds linkTimeout{10000};  // ENet's wait for a silent link
  // After a pass that took in messages, a loop keeps looking for more this long before it
  // sleeps. Waking a sleeping loop costs tens to hundreds of microseconds a message on a
  // machine whose idle cores halt (most virtual machines); looking costs up to a core a loop
  // under steady traffic. 0: it sleeps at once.
  std::chrono::microseconds busyPoll{0};
  // After a stop is asked for, how long running matches may go on before they are cut.
  std::chrono::seconds drainTimeout{300};
  // The directory several servers share, redis://HOST:PORT; none: this process's own.
  std::string matchmaker;
  // HOST:PORT players reach this server's UDP port and WebSocket door at, for the others to
  // send them here; none: --bind with the port taken, the same host with the WebSocket port.
  std::string advertise;
  std::string advertiseWebSocket;
};

}  // namespace server
