#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "net/enet_library.h"
#include "net/protocol.h"

struct _ENetHost;
struct _ENetPeer;

// A client that speaks the wire protocol by hand, to send what no runner would.
class RawClient {
 public:
  // Connects from `from`, any address of the loopback network: a second one is another machine.
  explicit RawClient(std::uint16_t port, const char* from = "127.0.0.1");
  ~RawClient();

  bool Connected() const { return peer_ != nullptr && up_; }
  void Send(const net::Message& message) { SendBytes(net::Encode(message)); }
  void SendBytes(const std::vector<std::uint8_t>& bytes);
  // Services the link a little; what arrived is in Received().
  void Poll();
  // Hello with the current version, then a start with these properties; waits for the result.
  bool Join(const net::PropertySet& properties, std::uint32_t playerCount);
  // Hello alone; true once welcomed.
  bool Greet();
  // A start after the hello; true when it is seated.
  bool Start(const net::PropertySet& properties, std::uint32_t playerCount);
  // Polls until a message of type T arrives (true) or the link drops or `limit` passes.
  template <class T>
  std::optional<T> WaitFor(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      for (std::size_t i = seen_; i < received_.size(); ++i) {
        if (const T* found = std::get_if<T>(&received_[i])) {
          seen_ = i + 1;
          return *found;
        }
      }
      if (!Connected()) return std::nullopt;
      Poll();
    }
    return std::nullopt;
  }
  // Polls until the server has let this client go; false if it never did within `limit`.
  bool WaitDisconnected(std::chrono::milliseconds limit = std::chrono::seconds(10));
  const std::vector<net::Message>& Received() const { return received_; }
  // A Move is kept in Received() rather than followed: the client stays where it is.
  void StayOnMoves() { followMoves_ = false; }
  std::int32_t Player() const { return player_; }

 private:
  net::EnetLibrary enet_;
  _ENetHost* host_ = nullptr;
  _ENetPeer* peer_ = nullptr;
  bool up_ = false;
  std::vector<net::Message> received_;
  std::size_t seen_ = 0;
  std::int32_t player_ = 0;
  // Everything sent on this connection, said again should a Move send it to another port.
  std::vector<std::vector<std::uint8_t>> said_;
  bool followMoves_ = true;

  void MoveTo(const net::Move& move);
};
