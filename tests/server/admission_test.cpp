// One address against the server's admission: half-open connects, seats held by one machine,
// silence outside any session, a steady flood and slow HTTP clients. The attacker speaks from
// 127.0.0.2, the honest pair from 127.0.0.1, and the pair finishes its match during each attack.
#include <atomic>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <enet/enet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/server/raw_client.h"
#include "tests/server/server_process.h"
#include "tests/server/session_support.h"
#include "tests/support/child_process.h"

using namespace std::chrono_literals;

namespace {

constexpr const char* ATTACKER = "127.0.0.2";

net::PropertySet RoomOnWire(const std::string& room) {
  net::PropertySet set;
  set.ints = {{"Level", 0}};
  set.texts = {{"Room", room}};
  return set;
}

// Two honest runners meet in a room of their own and finish a match: the host spawns the match
// object for the client, and a call goes each way.
void ExpectAnHonestMatch(const ServerProcess& server, const std::string& room) {
  const net::SessionProperties properties = {{"Level", 0}, {"Room", room}};
  TestPeer host = StartPeer(server.Port(), properties);
  ASSERT_TRUE(StartAndWait(host));
  TestPeer client = StartPeer(server.Port(), properties);
  ASSERT_TRUE(StartAndWait(client, {host.runner.get()}));
  const std::vector<net::SessionRunner*> both{host.runner.get(), client.runner.get()};
  ASSERT_TRUE(PumpUntil(both, [&] { return host->ActivePlayers().size() == 2; }));
  auto match = host->Spawn("Match", client->LocalPlayer()).lock();
  ASSERT_TRUE(match);
  ASSERT_TRUE(PumpUntil(both, [&] { return client.journal->spawned.size() == 1; }));
  auto mine = client->FindObject(match->Id()).lock();
  ASSERT_TRUE(mine);
  EXPECT_EQ(match->Rpc("ToClient", "GAMES0:[1]"), net::RpcResult::SENT);
  EXPECT_EQ(mine->Rpc("ToHost", "REFRESHSCORE:1;10"), net::RpcResult::SENT);
  EXPECT_TRUE(PumpUntil(
      both, [&] { return host.journal->calls.size() == 1 && client.journal->calls.size() == 1; }));
}

// The value of one sample of /metrics; -1 when it is missing.
long Sample(const ServerProcess& server, const std::string& name) {
  const std::string text = server.Get("/metrics");
  const std::size_t at = text.find("\n" + name + " ");
  if (at == std::string::npos) return -1;
  return std::stol(text.substr(at + name.size() + 2));
}

TEST(Admission, HalfOpenConnectsFromOneAddressLeaveTheSlotsToOthers) {
  ServerProcess server({"--max-peers", "20"});
  // One socket, forty connects with fresh connect numbers, and never a reply to the server.
  ENetAddress local{};
  enet_address_set_host_ip(&local, ATTACKER);
  ENetHost* attacker = enet_host_create(&local, 40, 1, 0, 0);
  ASSERT_NE(attacker, nullptr);
  ENetAddress target{};
  enet_address_set_host_ip(&target, "127.0.0.1");
  target.port = server.Port();
  for (int i = 0; i < 40; ++i) ASSERT_NE(enet_host_connect(attacker, &target, 1, 0), nullptr);
  enet_host_flush(attacker);

  ExpectAnHonestMatch(server, "half-open");
  EXPECT_GT(Sample(server, "tallino_address_refusals_total{limit=\"connect_rate\"}") +
                Sample(server, "tallino_address_refusals_total{limit=\"slots\"}"),
            0);
  // At most the address's 16 peers and 2 spare slots.
  EXPECT_LE(Sample(server, "tallino_peers_connecting"), 18);
  enet_host_destroy(attacker);
}

TEST(Admission, OneAddressHoldsItsPeersAndSessionsAndNoMore) {
  ServerProcess server(
      {"--max-peers", "20", "--max-peers-per-address", "4", "--max-sessions-per-address", "2"});
  std::vector<std::unique_ptr<RawClient>> seats;
  for (int i = 0; i < 6; ++i) {
    auto raw = std::make_unique<RawClient>(server.Port(), ATTACKER);
    if (i < 4) {
      ASSERT_TRUE(raw->Greet()) << i;
      seats.push_back(std::move(raw));
      continue;
    }
    auto refused = raw->WaitFor<net::Refused>();
    ASSERT_TRUE(refused) << i;
    EXPECT_EQ(refused->reason, net::ShutdownReason::SERVER_FULL);
    EXPECT_NE(refused->detail.find("this address holds its 4 peers"), std::string::npos);
  }
  int hosting = 0;
  for (std::size_t i = 0; i < seats.size(); ++i) {
    hosting += seats[i]->Start(RoomOnWire("seat" + std::to_string(i)), 2) ? 1 : 0;
  }
  EXPECT_EQ(hosting, 2);
  ExpectAnHonestMatch(server, "seats");
  EXPECT_EQ(Sample(server, "tallino_address_refusals_total{limit=\"peers\"}"), 2);
  EXPECT_EQ(Sample(server, "tallino_address_refusals_total{limit=\"sessions\"}"), 2);
}

// Starts from one address reach the loops of a four-loop server at once: however they interleave,
// the address hosts its sessions and no more.
TEST(Admission, StartsAtOnceOnEveryLoopKeepTheAddressToItsSessions) {
  constexpr int STARTS = 16;
  ServerProcess server({"--relay-threads", "4", "--max-peers", "64", "--max-peers-per-address",
                        "32", "--max-sessions-per-address", "2"});
  std::vector<std::unique_ptr<RawClient>> clients;
  for (int i = 0; i < STARTS; ++i) {
    clients.push_back(std::make_unique<RawClient>(server.Port(), ATTACKER));
    ASSERT_TRUE(clients.back()->Greet()) << i;
  }
  std::latch go(STARTS);
  std::atomic<int> hosting{0};
  std::vector<std::thread> starts;
  for (int i = 0; i < STARTS; ++i) {
    starts.emplace_back([&, i] {
      go.arrive_and_wait();
      if (clients[i]->Start(RoomOnWire("at-once" + std::to_string(i)), 2)) ++hosting;
    });
  }
  for (std::thread& start : starts) start.join();
  EXPECT_EQ(hosting, 2);
  EXPECT_EQ(Sample(server, "tallino_address_refusals_total{limit=\"sessions\"}"), STARTS - 2);
  clients.clear();
  ExpectAnHonestMatch(server, "after");
}

TEST(Admission, APeerInNoSessionIsSentAwaySoonerThanOneInAMatch) {
  ServerProcess server({"--lobby-idle-timeout", "1"});
  RawClient seated(server.Port(), ATTACKER);
  ASSERT_TRUE(seated.Join(RoomOnWire("idle"), 2));
  RawClient lobby(server.Port(), ATTACKER);
  ASSERT_TRUE(lobby.Greet());
  auto refused = lobby.WaitFor<net::Refused>();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->reason, net::ShutdownReason::IDLE_TIMEOUT);
  EXPECT_TRUE(lobby.WaitDisconnected());
  seated.Poll();
  EXPECT_TRUE(seated.Connected());
}

TEST(Admission, ASteadyFloodUnderTheRunLimitIsSentAway) {
  ServerProcess server;
  RawClient flooder(server.Port(), ATTACKER);
  ASSERT_TRUE(flooder.Join(RoomOnWire("flooding"), 2));
  // About a thousand messages a second, never sixty dropped in a row at the default 30/s.
  std::atomic<bool> sentAway{false};
  std::thread flood([&] {
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < until && flooder.Connected()) {
      flooder.Send(net::QueryWaiting{});
      flooder.Poll();
      for (const net::Message& m : flooder.Received()) {
        const auto* refused = std::get_if<net::Refused>(&m);
        if (refused != nullptr && refused->reason == net::ShutdownReason::RATE_LIMITED) {
          sentAway = true;
        }
      }
      if (sentAway) break;
    }
  });
  ExpectAnHonestMatch(server, "flood");
  flood.join();
  EXPECT_TRUE(sentAway);
  EXPECT_NE(server.Log().find("latest messages"), std::string::npos);
  EXPECT_EQ(Sample(server, "tallino_refusals_total{kind=\"peer\",reason=\"rate_limited\"}"), 1);
}

// A TCP connection to the HTTP port from `from`; -1 when it fails.
int ConnectTcp(std::uint16_t port, const char* from) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  inet_pton(AF_INET, from, &local.sin_addr);
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(port);
  inet_pton(AF_INET, "127.0.0.1", &target.sin_addr);
  if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

TEST(Admission, SlowHttpClientsNeverStopHealthOrMetrics) {
  ServerProcess server;
  // Twenty requests that never end: a header line, then one byte well within each read time-out.
  std::vector<int> slow;
  for (int i = 0; i < 20; ++i) {
    const int fd = ConnectTcp(server.HttpPort(), ATTACKER);
    ASSERT_GE(fd, 0);
    const std::string line = "GET /healthz HTTP/1.1\r\n";
    ASSERT_EQ(send(fd, line.data(), line.size(), MSG_NOSIGNAL), static_cast<ssize_t>(line.size()));
    slow.push_back(fd);
  }
  std::atomic<bool> done{false};
  std::thread drip([&] {
    while (!done) {
      for (int fd : slow) send(fd, "X", 1, MSG_NOSIGNAL);
      std::this_thread::sleep_for(500ms);
    }
  });
  int status = 0;
  EXPECT_EQ(server.Get("/healthz", &status), "ok\n");
  EXPECT_EQ(status, 200);
  EXPECT_NE(server.Get("/metrics").find("tallino_peers "), std::string::npos);
  ExpectAnHonestMatch(server, "http");
  done = true;
  drip.join();
  for (int fd : slow) close(fd);
}

TEST(Admission, ASecondServerCannotTakeTheHttpPort) {
  ServerProcess first;
  ChildProcess::Options options;
  options.errorToOutput = true;
  ChildProcess second(TALLINO_SERVER,
                      {"--port", "0", "--http-port", std::to_string(first.HttpPort())}, options);
  const std::optional<int> code = second.WaitFor(30);
  if (!code) second.Kill();
  EXPECT_EQ(code, std::optional<int>(1)) << "the second server listens on the same port";
  EXPECT_NE(second.Out().find("cannot serve HTTP"), std::string::npos) << second.Out();
  EXPECT_EQ(first.Get("/healthz"), "ok\n");
}

}  // namespace
