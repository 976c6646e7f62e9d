#pragma once

#include <cstdint>
#include <string>

#include "net/reasons.h"
#include "net/types.h"

namespace net {

class SessionRunner;
class NetworkObject;

// What a runner reports, each inside SessionRunner::Poll() (a few inside the call that caused
// them, said below), on the caller's thread, to every registered target in registration order.
// A target must not destroy the runner from a callback.
class SessionCallbacks {
 public:
  virtual ~SessionCallbacks() = default;

  // The link to the server stands and the server speaks this protocol version.
  virtual void OnConnectedToServer(SessionRunner&) {}
  // The server could not be reached or refused this peer before a session started.
  virtual void OnConnectFailed(SessionRunner&, const std::string& /*address*/, ShutdownReason) {}
  // The link dropped, or the server closed it, after it stood.
  virtual void OnDisconnectedFromServer(SessionRunner&, ShutdownReason) {}
  // A player joined: this peer itself once its session starts (the earlier players are in
  // ActivePlayers() already), then each later one.
  virtual void OnPlayerJoined(SessionRunner&, PlayerRef) {}
  virtual void OnPlayerLeft(SessionRunner&, PlayerRef) {}
  // The runner stopped; it no longer runs. Last callback of a runner.
  virtual void OnShutdown(SessionRunner&, ShutdownReason) {}
  // An object exists on this peer: on the host within Spawn(), elsewhere when it arrives
  // (objects spawned before this peer joined arrive right after the start).
  virtual void OnObjectSpawned(SessionRunner&, NetworkObject&) {}
  // An object is about to go; it reads as not spawned after this.
  virtual void OnObjectDespawned(SessionRunner&, NetworkObject&) {}
  // A remote call reached this peer (from `source`, possibly this peer itself).
  virtual void OnRpc(SessionRunner&, NetworkObject&, const std::string& /*rpc*/,
                     PlayerRef /*source*/, const std::string& /*text*/) {}
  // A replicated text of the object took a new value (one this peer wrote: at the next Poll).
  virtual void OnTextChanged(SessionRunner&, NetworkObject&, const std::string& /*name*/) {}
  // The answer to RequestWaitingCount().
  virtual void OnWaitingCount(SessionRunner&, std::uint32_t /*count*/) {}
  // The service refused one request of this peer (locally or at the server); nothing was done.
  virtual void OnRefused(SessionRunner&, NoticeCode, const std::string& /*detail*/) {}
};

}  // namespace net
