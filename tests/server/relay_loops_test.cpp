// A tallino-server of three relay loops: every start comes by the first loop's port and is sent
// on to the loop of its session; the runners follow, meet, and pass their calls there. Matching,
// friend rooms, the waiting counts, the gauges and a drain span the loops as with one.
#include <csignal>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/server/raw_client.h"
#include "tests/server/server_process.h"
#include "tests/server/session_support.h"

using namespace std::chrono_literals;

namespace {

const std::vector<std::string> THREE_LOOPS = {"--relay-threads", "3"};

// A runner asking for the room of that name, or for any session with these properties.
TestPeer StartNamed(std::uint16_t port, const std::string& room,
                    const net::SessionProperties& properties) {
  net::StartGameArgs args;
  args.sessionName = room;
  args.sessionProperties = properties;
  return StartPeer(port, args);
}

struct Pair {
  TestPeer host;
  TestPeer client;
};

// Both seated in one session, the host's match object at the client, and a call each way.
void ExpectAMatch(Pair& pair) {
  ASSERT_TRUE(pair.host.start.IsDone() && pair.host.start.Value().ok);
  ASSERT_TRUE(pair.client.start.IsDone() && pair.client.start.Value().ok);
  EXPECT_EQ(pair.client->SessionName(), pair.host->SessionName());
  const std::vector<net::SessionRunner*> both{pair.host.runner.get(), pair.client.runner.get()};
  ASSERT_TRUE(PumpUntil(both, [&] { return pair.host->ActivePlayers().size() == 2; }));
  auto match = pair.host->Spawn("Match", pair.client->LocalPlayer()).lock();
  ASSERT_TRUE(match);
  ASSERT_TRUE(PumpUntil(both, [&] { return pair.client.journal->spawned.size() == 1; }));
  auto mine = pair.client->FindObject(match->Id()).lock();
  ASSERT_TRUE(mine);
  EXPECT_EQ(match->Rpc("ToClient", "GAMES0:[1]"), net::RpcResult::SENT);
  EXPECT_EQ(mine->Rpc("ToHost", "REFRESHSCORE:1;10"), net::RpcResult::SENT);
  EXPECT_TRUE(PumpUntil(both, [&] {
    return pair.host.journal->calls.size() == 1 && pair.client.journal->calls.size() == 1;
  }));
}

// Hosts first, then their clients: each pair by its properties, or by its room's name.
std::vector<Pair> MeetInPairs(std::uint16_t port, int pairs, bool byRoom) {
  std::vector<Pair> all(pairs);
  for (int i = 0; i < pairs; ++i) {
    const net::SessionProperties properties = {{"Level", i}};
    all[i].host = byRoom ? StartNamed(port, "room-" + std::to_string(i), properties)
                         : StartPeer(port, properties);
    EXPECT_TRUE(StartAndWait(all[i].host)) << i;
  }
  std::vector<net::SessionRunner*> hosts;
  for (Pair& pair : all) hosts.push_back(pair.host.runner.get());
  for (int i = 0; i < pairs; ++i) {
    // A friend asks with other properties: the name alone finds the room.
    all[i].client = byRoom ? StartNamed(port, "room-" + std::to_string(i), {{"Level", 99}})
                           : StartPeer(port, {{"Level", i}});
    EXPECT_TRUE(StartAndWait(all[i].client, hosts)) << i;
  }
  return all;
}

// The loops the server's sessions were made on, as their creation's log line names them.
std::set<long> LoopsOfSessions(const std::string& log) {
  const std::regex created(R"(session created session=\d+ .*loop=(\d+))");
  std::set<long> loops;
  for (std::sregex_iterator it(log.begin(), log.end(), created), end; it != end; ++it) {
    loops.insert(std::stol((*it)[1]));
  }
  return loops;
}

long Sample(const ServerProcess& server, const std::string& name) {
  const std::string text = server.Get("/metrics");
  const std::size_t at = text.find("\n" + name + " ");
  if (at == std::string::npos) return -1;
  return std::stol(text.substr(at + name.size() + 2));
}

// Waits, without asserting on time, until the sample reads `value`.
bool SampleBecomes(const ServerProcess& server, const std::string& name, long value) {
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (Sample(server, name) != value) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

TEST(RelayLoops, MatchesAndFriendRoomsMeetOnTheLoopOfTheirSession) {
  ServerProcess server(THREE_LOOPS);
  for (const bool byRoom : {false, true}) {
    SCOPED_TRACE(byRoom ? "by room" : "by properties");
    std::vector<Pair> pairs = MeetInPairs(server.Port(), 4, byRoom);
    for (Pair& pair : pairs) ExpectAMatch(pair);
  }
  EXPECT_EQ(LoopsOfSessions(server.Log()), (std::set<long>{0, 1, 2})) << server.Log();
}

TEST(RelayLoops, WaitingCountsAndGaugesAddEveryLoopUp) {
  ServerProcess server(THREE_LOOPS);
  // Three hosts wait, one on each loop.
  std::vector<TestPeer> waiting;
  std::vector<net::SessionRunner*> runners;
  for (int room = 0; room < 3; ++room) {
    waiting.push_back(StartPeer(server.Port(), {{"Level", 3}, {"Room", std::to_string(room)}}));
    ASSERT_TRUE(StartAndWait(waiting.back(), runners));
    runners.push_back(waiting.back().runner.get());
  }
  EXPECT_EQ(LoopsOfSessions(server.Log()), (std::set<long>{0, 1, 2}));
  net::SessionRunner probe(TestTemplate(server.Port()));
  auto counts = probe.ProbeWaiting({{{"Level", 3}}});
  runners.push_back(&probe);
  ASSERT_TRUE(PumpUntil(runners, [&] { return counts.IsDone(); }));
  EXPECT_EQ(counts.Value(), std::vector<std::uint32_t>{3});
  EXPECT_TRUE(SampleBecomes(server, "tallino_peers", 3));
  EXPECT_TRUE(SampleBecomes(server, "tallino_sessions{state=\"open\"}", 3));
  // A second player fills each room; the moved connections have left the first loop.
  std::vector<TestPeer> joining;
  for (int room = 0; room < 3; ++room) {
    joining.push_back(StartPeer(server.Port(), {{"Level", 3}, {"Room", std::to_string(room)}}));
    ASSERT_TRUE(StartAndWait(joining.back(), runners));
    runners.push_back(joining.back().runner.get());
  }
  EXPECT_TRUE(SampleBecomes(server, "tallino_peers", 6));
  EXPECT_TRUE(SampleBecomes(server, "tallino_sessions{state=\"full\"}", 3));
  EXPECT_TRUE(SampleBecomes(server, "tallino_sessions{state=\"open\"}", 0));
}

// The players waiting at the level, as a probe through the first loop reads them.
std::optional<std::uint32_t> WaitingAt(std::uint16_t port, int level,
                                       std::vector<net::SessionRunner*> runners) {
  net::SessionRunner probe(TestTemplate(port));
  auto counts = probe.ProbeWaiting({{{"Level", level}}});
  runners.push_back(&probe);
  if (!PumpUntil(runners, [&] { return counts.IsDone(); }) || counts.Value().size() != 1)
    return std::nullopt;
  return counts.Value().front();
}

TEST(RelayLoops, ASeatHeldForAMoveNobodyFollowsIsFreeAgain) {
  ServerProcess server(THREE_LOOPS);
  // The first new session stays on the first loop; the host's goes on to the second.
  TestPeer first = StartPeer(server.Port(), {{"Level", 6}});
  ASSERT_TRUE(StartAndWait(first));
  TestPeer host = StartPeer(server.Port(), {{"Level", 7}});
  ASSERT_TRUE(StartAndWait(host, {first.runner.get()}));
  std::vector<net::SessionRunner*> runners{first.runner.get(), host.runner.get()};
  ASSERT_EQ(WaitingAt(server.Port(), 7, runners), std::optional<std::uint32_t>(1));
  // A guest claims the seat, is told where it is held, and never goes there.
  RawClient guest(server.Port());
  guest.StayOnMoves();
  ASSERT_TRUE(guest.Greet());
  net::PropertySet level;
  level.ints = {{"Level", 7}};
  guest.Send(net::StartGame{"", "", 2, level, ""});
  const auto move = guest.WaitFor<net::Move>();
  ASSERT_TRUE(move);
  EXPECT_FALSE(move->ticket.empty());
  EXPECT_EQ(WaitingAt(server.Port(), 7, runners), std::optional<std::uint32_t>(0));
  // Once the hold runs out the seat is given back, and the next player takes it.
  const auto until = std::chrono::steady_clock::now() + 60s;
  while (WaitingAt(server.Port(), 7, runners) != std::optional<std::uint32_t>(1)) {
    ASSERT_LT(std::chrono::steady_clock::now(), until);
    PumpFor(runners, 200ms);
  }
  TestPeer next = StartPeer(server.Port(), {{"Level", 7}});
  ASSERT_TRUE(StartAndWait(next, runners));
  EXPECT_EQ(next->SessionName(), host->SessionName());
  runners.push_back(next.runner.get());
  EXPECT_TRUE(PumpUntil(runners, [&] { return host->ActivePlayers().size() == 2; }));
}

TEST(RelayLoops, ADrainLetsTheMatchesOfEveryLoopEndThenExitsZero) {
  ServerProcess server(THREE_LOOPS);
  std::vector<Pair> pairs = MeetInPairs(server.Port(), 3, false);
  for (Pair& pair : pairs) ExpectAMatch(pair);
  ASSERT_EQ(LoopsOfSessions(server.Log()), (std::set<long>{0, 1, 2}));
  server.Signal(SIGTERM);
  int status = 0;
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (server.Get("/readyz", &status), status != 503) {
    ASSERT_LT(std::chrono::steady_clock::now(), until);
    std::this_thread::sleep_for(50ms);
  }
  // Every loop still turns and still relays.
  EXPECT_EQ(server.Get("/healthz", &status), "ok\n");
  std::vector<net::SessionRunner*> all;
  for (Pair& pair : pairs) {
    all.push_back(pair.host.runner.get());
    all.push_back(pair.client.runner.get());
  }
  for (Pair& pair : pairs) {
    auto match = pair.host->FindObject(pair.client.journal->spawned.front()).lock();
    ASSERT_TRUE(match);
    EXPECT_EQ(match->Rpc("ToClient", "GAMES1:[2]"), net::RpcResult::SENT);
  }
  EXPECT_TRUE(PumpUntil(all, [&] {
    for (Pair& pair : pairs) {
      if (pair.client.journal->calls.size() < 2) return false;
    }
    return true;
  }));
  // The hosts leave, their matches end, and with the last of them the server.
  for (Pair& pair : pairs) pair.host->Shutdown();
  std::optional<int> code;
  EXPECT_TRUE(PumpUntil(
      all, [&] { return (code = server.WaitFor(0)).has_value(); }, 30s));
  EXPECT_EQ(code, std::optional<int>(0)) << server.Log();
}

}  // namespace
