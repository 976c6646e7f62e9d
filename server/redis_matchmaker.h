#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "server/matchmaker.h"

struct redisContext;

namespace server {

struct Metrics;

// Where a shared directory lives and how this server shows in it.
struct RedisSettings {
  std::string host = "127.0.0.1";
  std::uint16_t port = 6379;
  std::string address;           // HOST:PORT players reach this server's ENet door at
  std::string webSocketAddress;  // HOST:PORT of its WebSocket door; empty: none
  std::string prefix = "tallino:";
  // A listing lives this long unless its server refreshes it (Keep, every second): the
  // sessions of a server gone vanish within it.
  std::chrono::milliseconds listingTtl{5000};
  // How long a seat this server claims in another's session waits for the player to get there.
  std::chrono::milliseconds ticketTtl{10000};
  std::chrono::milliseconds timeout{500};  // of one command; then the directory counts as down
};

// The directory that several servers share, in Redis. Every change of seats is one Lua script,
// so that servers racing for one seat see one winner. Calls block the caller for one round trip.
// Refresh has a connection of its own, so that it may run on another thread than the rest.
class RedisMatchmaker final : public Matchmaker {
 public:
  // Its failures and reconnects are counted in `metrics`.
  RedisMatchmaker(RedisSettings settings, Metrics& metrics);
  ~RedisMatchmaker() override;
  RedisMatchmaker(const RedisMatchmaker&) = delete;
  RedisMatchmaker& operator=(const RedisMatchmaker&) = delete;

  // HOST and PORT of redis://HOST:PORT; none for anything else.
  static std::optional<std::pair<std::string, std::uint16_t>> ParseUrl(const std::string& url);

  // The doors this server shows in its listings (RedisSettings' address and webSocketAddress),
  // once its ports are bound.
  void Advertise(std::string address, std::string webSocketAddress);
  // Connects now; false with the reason when Redis does not answer.
  bool Connect(std::string& error);

  SeatClaim Claim(const SeatRequest& request, bool webSocket) override;
  std::optional<SessionId> Redeem(const std::string& ticket) override;
  void UpdateFlags(const SessionListing& listing) override;
  void Release(SessionId id) override;
  void Withdraw(SessionId id) override;
  std::uint32_t CountWaiting(const std::string& lobby,
                             const net::SessionProperties& properties) override;
  std::vector<SessionId> Refresh(const std::vector<SessionId>& own) override;
  void Restore(const SessionListing& listing) override;

 private:
  struct Reply;
  // A connection to Redis, of one thread at a time.
  struct Link {
    redisContext* context = nullptr;
    std::chrono::steady_clock::time_point retryAt{};
    unsigned outages = 0;  // the outages seen when it was made
    bool made = false;     // once: a later connection is a reconnect
  };
  // Runs a script; an empty reply when Redis does not answer (logged once per outage).
  Reply Eval(Link& link, const char* script, const std::vector<std::string>& args);
  bool Connect(Link& link, std::string& error);

  RedisSettings settings_;
  Metrics& metrics_;
  std::string instance_;  // this process, in the listings it owns
  Link calls_;
  Link refreshes_;
  std::atomic<bool> down_{false};
  // Outages either link has met: the other link, made before, is broken too and is made again
  // before its next call rather than failing it.
  std::atomic<unsigned> outages_{0};
};

}  // namespace server
