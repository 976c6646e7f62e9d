#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace net {

// What the link to the server reports, in the order it happened.
struct LinkEvent {
  enum class Kind { CONNECTED, DISCONNECTED, RECEIVED };
  Kind kind = Kind::RECEIVED;
  std::vector<std::uint8_t> packet;  // RECEIVED only: one whole message
};

// A runner's link to tallino-server: one reliable, ordered stream of whole packets. ENet (UDP)
// natively, a WebSocket in the browser. Polled from the owner's thread; nothing happens between
// calls but what the platform queues.
class Transport {
 public:
  virtual ~Transport() = default;  // drops the link at once
  // Starts connecting; false when it cannot even start (a CONNECTED or DISCONNECTED event follows
  // otherwise). The platform lets the link go after `linkTimeout` without an answer, where it can.
  virtual bool Connect(const std::string& host, std::uint16_t port,
                       std::chrono::milliseconds linkTimeout) = 0;
  // How many datagrams have come from the server so far, its pings and acknowledgements
  // included, where the platform counts them: the runner's sign of a live link. None where it
  // does not (the browser notices a closed WebSocket itself).
  virtual std::optional<std::uint64_t> Heard() const = 0;
  // Queues a packet; dropped when the link is not up.
  virtual void Send(std::span<const std::uint8_t> packet) = 0;
  // The next event, if one has arrived.
  virtual std::optional<LinkEvent> Next() = 0;
  // Sends what is queued now.
  virtual void Flush() = 0;
  // Closes after what is queued has left; DISCONNECTED follows once the server has let go.
  virtual void CloseAfterQueued() = 0;
};

// The platform's transport: ENet natively, a WebSocket to ws://HOST:PORT/ in the browser.
std::unique_ptr<Transport> MakeTransport();

}  // namespace net
