#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/event.h"
#include "net/session_callbacks.h"

// Turns every report of the session runner into an event of its own, so each listener takes
// just the occurrences it cares about and may attach or detach while a session runs.
class PlayerEventHandler final : public engine::Behaviour {
 public:
  using Runner = net::SessionRunner;

  engine::Event<Runner&, net::PlayerRef> PlayerJoined;
  engine::Event<Runner&, net::PlayerRef> PlayerLeft;
  engine::Event<Runner&, net::ShutdownReason> Shutdown;
  engine::Event<Runner&> ConnectedToServer;
  // The reason the runner gives is dropped: listeners that want it have the event below.
  engine::Event<Runner&> DisconnectedFromServer;
  engine::Event<Runner&, const std::string&, net::ShutdownReason> ConnectFailed;
  // No report raises it; it is offered to listeners that want a reason.
  engine::Event<Runner&, net::ShutdownReason> DisconnectedFromServerWithReason;
  engine::Event<Runner&, net::NetworkObject&> ObjectSpawned;
  engine::Event<Runner&, net::NetworkObject&> ObjectDespawned;
  engine::Event<Runner&, net::NetworkObject&, const std::string&, net::PlayerRef,
                const std::string&>
      RemoteCall;
  engine::Event<Runner&, net::NetworkObject&, const std::string&> TextChanged;
  engine::Event<Runner&, std::uint32_t> WaitingCount;
  engine::Event<Runner&, net::NoticeCode, const std::string&> Refused;

  // What the runner is given: it holds it weakly, so a relay that is gone is simply not called.
  std::weak_ptr<net::SessionCallbacks> Callbacks() const { return callbacks_; }

 private:
  class Forwarder;
  std::shared_ptr<net::SessionCallbacks> callbacks_ = MakeForwarder();
  std::shared_ptr<net::SessionCallbacks> MakeForwarder();
};
