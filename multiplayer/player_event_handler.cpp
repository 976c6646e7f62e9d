/*
 * Carries the session runner's reports over to the relay's events. The runner calls a Forwarder,
 * and each override raises one event on the relay that made it, with the arguments it was given
 * except for the disconnect reason. Nothing is stored, filtered or delayed, so listeners hear
 * reports in the order the runner makes them.
 */
#include "multiplayer/player_event_handler.h"

#include "core/rules/logger.h"

class PlayerEventHandler::Forwarder final : public net::SessionCallbacks {
 public:
  explicit Forwarder(PlayerEventHandler& relay) : relay_(relay) {}

  void OnConnectedToServer(Runner& runner) override {
    Logger::Log("PlayerEventHandler OnConnectedToServer");
    relay_.ConnectedToServer.Raise(runner);
  }
  void OnConnectFailed(Runner& runner, const std::string& address,
                       net::ShutdownReason reason) override {
    relay_.ConnectFailed.Raise(runner, address, reason);
  }
  // The reason ends here; among the events raised in this class, Shutdown and ConnectFailed do
  // carry one.
  void OnDisconnectedFromServer(Runner& runner, net::ShutdownReason) override {
    Logger::Log("PlayerEventHandler OnDisconnectedFromServer");
    relay_.DisconnectedFromServer.Raise(runner);
  }
  void OnPlayerJoined(Runner& runner, net::PlayerRef player) override {
    Logger::Log("PlayerEventHandler Player joined: " + player.ToString());
    relay_.PlayerJoined.Raise(runner, player);
  }
  void OnPlayerLeft(Runner& runner, net::PlayerRef player) override {
    Logger::Log("PlayerEventHandler OnPlayerLeft");
    relay_.PlayerLeft.Raise(runner, player);
  }
  void OnShutdown(Runner& runner, net::ShutdownReason reason) override {
    relay_.Shutdown.Raise(runner, reason);
  }
  void OnObjectSpawned(Runner& runner, net::NetworkObject& object) override {
    relay_.ObjectSpawned.Raise(runner, object);
  }
  void OnObjectDespawned(Runner& runner, net::NetworkObject& object) override {
    relay_.ObjectDespawned.Raise(runner, object);
  }
  void OnRpc(Runner& runner, net::NetworkObject& object, const std::string& rpc,
             net::PlayerRef source, const std::string& text) override {
    // The text is passed by reference, so a listener that needs it after the call must copy it.
    relay_.RemoteCall.Raise(runner, object, rpc, source, text);
  }
  void OnTextChanged(Runner& runner, net::NetworkObject& object, const std::string& name) override {
    relay_.TextChanged.Raise(runner, object, name);
  }
  void OnWaitingCount(Runner& runner, std::uint32_t count) override {
    relay_.WaitingCount.Raise(runner, count);
  }
  void OnRefused(Runner& runner, net::NoticeCode code, const std::string& detail) override {
    relay_.Refused.Raise(runner, code, detail);
  }

 private:
  // The forwarder lives inside the relay's own shared pointer and goes with it.
  PlayerEventHandler& relay_;
};

// Runs from the initializer of callbacks_, while the relay is still being constructed, so the
// Forwarder's constructor may do no more than keep the reference.
std::shared_ptr<net::SessionCallbacks> PlayerEventHandler::MakeForwarder() {
  return std::make_shared<Forwarder>(*this);
}
