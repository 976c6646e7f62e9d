#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

struct _ENetHost;
struct _ENetPeer;

// Sizes a load's socket buffers as the server sizes its own: thousands of messages in flight
// overflow ENet's 256 KiB.
void SizeSocketBuffers(_ENetHost* host);

// One ENet host holding many connections to one server: the load generator's side of the wire.
class LoadClient {
 public:
  using Clock = std::chrono::steady_clock;
  // Called for each packet that arrives, with the index of the connection it came on.
  using OnPacket = std::function<void(std::size_t, const std::uint8_t*, std::size_t)>;

  // `greeting`, when given, goes out on each connection as soon as it stands.
  LoadClient(std::uint16_t port, std::size_t connections, std::vector<std::uint8_t> greeting = {});
  ~LoadClient();

  // Connects every connection, `batch` at a time as a crowd arriving would; false if some never
  // came up within `limit`.
  bool ConnectAll(std::chrono::milliseconds limit, std::size_t batch = 200) {
    return Connect(size_, limit, batch);
  }
  // The same for the connections not yet made, up to `count` of them in all.
  bool Connect(std::size_t count, std::chrono::milliseconds limit, std::size_t batch = 200);
  void Send(std::size_t connection, const std::vector<std::uint8_t>& bytes);
  // Connects the connection again, to `port` of the same server (as a Move says): once up it
  // sends the greeting again, then `then`.
  void Move(std::size_t connection, std::uint16_t port, std::vector<std::uint8_t> then);
  // Services once (waiting at most `waitMs`) and drains every event.
  void Poll(std::uint32_t waitMs, const OnPacket& onPacket);
  std::size_t Size() const { return size_; }
  // The port of the load's own socket, to find its drops.
  std::uint16_t LocalPort() const;

 private:
  _ENetHost* host_ = nullptr;
  std::uint16_t port_ = 0;
  std::size_t size_ = 0;
  std::vector<_ENetPeer*> peers_;
  // Connections that came up the first time: a moved one coming up again is no new one, or a
  // batch counted with it would be sent to before its own connections stand.
  std::size_t up_ = 0;
  std::vector<std::uint8_t> greeting_;
  std::vector<bool> moving_;                       // by connection: moved, not yet up again
  std::vector<std::vector<std::uint8_t>> replay_;  // by connection: what a moved one says again
};

// Latencies in microseconds, and a count over a measured window.
struct Samples {
  std::vector<double> latencies;
  std::uint64_t delivered = 0;

  double Percentile(double p);
};
