#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

struct _ENetHost;
struct _ENetPeer;

// One ENet host holding many connections to one server: the load generator's side of the wire.
class LoadClient {
 public:
  using Clock = std::chrono::steady_clock;
  // Called for each packet that arrives, with the index of the connection it came on.
  using OnPacket = std::function<void(std::size_t, const std::uint8_t*, std::size_t)>;

  // `greeting`, when given, goes out on each connection as soon as it stands.
  LoadClient(std::uint16_t port, std::size_t connections, std::vector<std::uint8_t> greeting = {});
  ~LoadClient();

  // Connects every connection; false if some never came up within `limit`.
  bool ConnectAll(std::chrono::milliseconds limit);
  void Send(std::size_t connection, const std::vector<std::uint8_t>& bytes);
  // Services once (waiting at most `waitMs`) and drains every event.
  void Poll(std::uint32_t waitMs, const OnPacket& onPacket);
  std::size_t Size() const { return peers_.size(); }

 private:
  _ENetHost* host_ = nullptr;
  std::vector<_ENetPeer*> peers_;
  std::size_t up_ = 0;
  std::vector<std::uint8_t> greeting_;
};

// Latencies in microseconds, and a count over a measured window.
struct Samples {
  std::vector<double> latencies;
  std::uint64_t delivered = 0;

  double Percentile(double p);
};
