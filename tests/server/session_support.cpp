/*
 * Builds session runners over one shared object template and drives them by polling. StartPeer
 * makes a runner, attaches a journal and starts it; the pump helpers then poll the given runners
 * in turn until a condition holds or time runs out. StartAndWait joins both by pumping until the
 * peer's pending start is done.
 */
#include "tests/server/session_support.h"

#include <thread>

net::RunnerTemplate TestTemplate(std::uint16_t port) {
  net::RunnerTemplate t;
  t.serverPort = port;
  t.connectTimeout = std::chrono::seconds(5);
  using net::Role;
  using net::RoleBits;
  net::ObjectTemplate match;
  match.name = "Match";
  match.rpcs = {{"ToClient", RoleBits(Role::STATE_AUTHORITY), RoleBits(Role::INPUT_AUTHORITY)},
                {"ToHost", RoleBits(Role::INPUT_AUTHORITY), RoleBits(Role::STATE_AUTHORITY)},
                {"ToAll", RoleBits(Role::STATE_AUTHORITY), RoleBits(Role::ALL)}};
  match.texts = {{"LumoGameDataSync", "_GamesData"}};
  t.objects.push_back(match);
  return t;
}

TestPeer StartPeer(std::uint16_t port, const net::StartGameArgs& args) {
  TestPeer peer;
  peer.runner = std::make_unique<net::SessionRunner>(TestTemplate(port));
  peer.journal = std::make_shared<Journal>();
  // Attached before StartGame, so that callbacks raised while starting are recorded too.
  peer.runner->AddCallbacks(peer.journal);
  peer.start = peer.runner->StartGame(args);
  return peer;
}

TestPeer StartPeer(std::uint16_t port, const net::SessionProperties& properties, int playerCount) {
  net::StartGameArgs args;
  args.playerCount = playerCount;
  args.sessionProperties = properties;
  return StartPeer(port, args);
}

bool PumpUntil(const std::vector<net::SessionRunner*>& runners, const std::function<bool()>& done,
               std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  // A condition that already holds returns true without a single poll, even with a limit of zero.
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    for (auto* runner : runners) runner->Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void PumpFor(const std::vector<net::SessionRunner*>& runners, std::chrono::milliseconds time) {
  PumpUntil(
      runners, [] { return false; }, time);
}

bool StartAndWait(TestPeer& peer, const std::vector<net::SessionRunner*>& others) {
  auto runners = others;
  runners.push_back(peer.runner.get());
  // True means the start has an answer, not that it succeeded; callers read the result themselves.
  return PumpUntil(runners, [&] { return peer.start.IsDone(); });
}
