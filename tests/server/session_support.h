#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/session_runner.h"

// Everything a runner reported, in order, for tests to look at.
struct Journal : net::SessionCallbacks {
  struct Call {
    std::string rpc;
    net::PlayerRef source;
    std::string text;
  };
  std::vector<net::PlayerRef> joined;
  std::vector<net::PlayerRef> left;
  std::vector<net::NetworkId> spawned;
  std::vector<net::NetworkId> despawned;
  std::vector<Call> calls;
  std::vector<std::string> textsChanged;
  std::vector<net::NoticeCode> refusals;
  std::vector<std::uint32_t> waitingCounts;
  std::vector<net::ShutdownReason> connectFailures;
  std::vector<net::ShutdownReason> disconnects;
  std::vector<net::ShutdownReason> shutdowns;
  bool connected = false;

  void OnConnectedToServer(net::SessionRunner&) override { connected = true; }
  void OnConnectFailed(net::SessionRunner&, const std::string&, net::ShutdownReason r) override {
    connectFailures.push_back(r);
  }
  void OnDisconnectedFromServer(net::SessionRunner&, net::ShutdownReason r) override {
    disconnects.push_back(r);
  }
  void OnPlayerJoined(net::SessionRunner&, net::PlayerRef p) override { joined.push_back(p); }
  void OnPlayerLeft(net::SessionRunner&, net::PlayerRef p) override { left.push_back(p); }
  void OnShutdown(net::SessionRunner&, net::ShutdownReason r) override { shutdowns.push_back(r); }
  void OnObjectSpawned(net::SessionRunner&, net::NetworkObject& o) override {
    spawned.push_back(o.Id());
  }
  void OnObjectDespawned(net::SessionRunner&, net::NetworkObject& o) override {
    despawned.push_back(o.Id());
  }
  void OnRpc(net::SessionRunner&, net::NetworkObject&, const std::string& rpc,
             net::PlayerRef source, const std::string& text) override {
    calls.push_back({rpc, source, text});
  }
  void OnTextChanged(net::SessionRunner&, net::NetworkObject&, const std::string& name) override {
    textsChanged.push_back(name);
  }
  void OnWaitingCount(net::SessionRunner&, std::uint32_t count) override {
    waitingCounts.push_back(count);
  }
  void OnRefused(net::SessionRunner&, net::NoticeCode code, const std::string&) override {
    refusals.push_back(code);
  }
};

// The match object of the tests: a call from the host to the input authority and back, one to
// everybody, and one replicated text.
net::RunnerTemplate TestTemplate(std::uint16_t port);

// A runner with its journal and its pending start.
struct TestPeer {
  std::unique_ptr<net::SessionRunner> runner;
  std::shared_ptr<Journal> journal;
  net::Pending<net::StartGameResult> start;

  net::SessionRunner* operator->() const { return runner.get(); }
};

TestPeer StartPeer(std::uint16_t port, const net::SessionProperties& properties,
                   int playerCount = 2);
// A runner that starts as `args` ask.
TestPeer StartPeer(std::uint16_t port, const net::StartGameArgs& args);

// Polls every runner until `done` holds; false when it never did within `limit` (a hang guard,
// not a measurement).
bool PumpUntil(const std::vector<net::SessionRunner*>& runners, const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(10));
// Polls for a while, so that something that should not happen has had its chance.
void PumpFor(const std::vector<net::SessionRunner*>& runners, std::chrono::milliseconds time);
// Starts and waits for the start result.
bool StartAndWait(TestPeer& peer, const std::vector<net::SessionRunner*>& others = {});
