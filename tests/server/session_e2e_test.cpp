// Runners against a real tallino-server on 127.0.0.1.
#include <atomic>
#include <deque>
#include <fstream>
#include <map>
#include <thread>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base/utf8.h"
#include "tests/server/raw_client.h"
#include "tests/server/server_process.h"
#include "tests/server/session_support.h"

using namespace std::chrono_literals;

namespace {

const net::SessionProperties LEVEL1 = {{"Level", 1}, {"Room", std::string()}};

// Two peers that met: the first hosts, the second is its client.
struct Pair {
  // Starts the peers one after the other: the client asks only when the host's start is done,
  // which settles who hosts. Both ask with the same properties and player count, as a match
  // requires.
  explicit Pair(std::uint16_t port, const net::SessionProperties& properties = LEVEL1,
                int playerCount = 2)
      : host(StartPeer(port, properties, playerCount)) {
    EXPECT_TRUE(StartAndWait(host));
    client = StartPeer(port, properties, playerCount);
    // The host is pumped along with the starting client, since it has to take in the join
    // meanwhile.
    EXPECT_TRUE(StartAndWait(client, {host.runner.get()}));
    // Waits for the host to hear of both players, itself included, so that tests can read its
    // journal and player list without a race.
    EXPECT_TRUE(PumpUntil(All(), [&] { return host.journal->joined.size() == 2; }));
  }
  std::vector<net::SessionRunner*> All() const { return {host.runner.get(), client.runner.get()}; }

  // The host spawns the match object with the client as input authority; both see it.
  std::shared_ptr<net::NetworkObject> SpawnMatch() {
    // Spawn hands out a weak pointer; the lock gives the test a share that keeps the object's
    // memory even after a despawn.
    auto object = host->Spawn("Match", client->LocalPlayer()).lock();
    EXPECT_TRUE(object);
    // Any spawn in the client's journal satisfies this, so the wait means something only for the
    // first object of a pair.
    EXPECT_TRUE(PumpUntil(All(), [&] { return !client.journal->spawned.empty(); }));
    return object;
  }

  // Members are destroyed in reverse order: the client peer goes first, then the host.
  TestPeer host;
  TestPeer client;
};

// A slow road to the server: each datagram waits `delay` each way, as on a far or loaded link,
// until Cut() drops everything as a dead server would.
class SlowLink {
 public:
  // The thread reads delay_, front_, upstream_ and both flags from its first turn, so thread_ has
  // to stay the last member: members are built in the order of their declaration.
  SlowLink(std::uint16_t serverPort, std::chrono::milliseconds delay)
      : delay_(delay), front_(Bound()), thread_([this, serverPort] { Run(serverPort); }) {}
  ~SlowLink() {
    // The thread must be joined before the sockets are closed, as it polls them and is the one
    // that fills upstream_. It sees stop_ within about 2 ms, the time-out of its poll.
    stop_ = true;
    thread_.join();
    for (const auto& [client, socket] : upstream_) close(socket);
    close(front_);
  }
  std::uint16_t Port() const {
    // The kernel chose the port at bind, so it is asked for here; it comes in network byte order.
    sockaddr_in address{};
    socklen_t size = sizeof address;
    getsockname(front_, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
  }
  // Called from the test's thread while Run() is going, hence the atomic flag. The sockets stay
  // open, so the peers see silence rather than an error.
  void Cut() { cut_ = true; }

 private:
  using Clock = std::chrono::steady_clock;
  // One datagram on its way: when it is due, which socket sends it and where it goes. The bytes
  // are a copy, because the receive buffer is used again for the next one.
  struct Datagram {
    Clock::time_point due;
    int socket;
    sockaddr_in to;
    std::vector<char> bytes;
  };

  static int Bound() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    // The zeroed address leaves the port at 0, so the kernel picks a free one. Both the front
    // socket and the upstream ones are made this way.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    return fd;
  }

  // Relays both ways. Clients write to front_; each gets an upstream socket of its own towards the
  // server, which can thus tell them apart by source port. An answer arriving on an upstream
  // socket goes back to the client that socket stands for.
  void Run(std::uint16_t serverPort) {
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(serverPort);
    inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    std::map<int, sockaddr_in> clientOf;  // upstream socket -> the client it speaks for
    std::deque<Datagram> queue;
    // recvfrom cuts off whatever exceeds the buffer, so a datagram over 4096 bytes would arrive
    // shortened.
    char buffer[4096];
    while (!stop_) {
      // Rebuilt on each turn, because a first datagram from a new client adds a socket. That
      // socket is polled from the next turn on.
      std::vector<pollfd> fds{{front_, POLLIN, 0}};
      for (const auto& [socket, client] : clientOf) fds.push_back({socket, POLLIN, 0});
      // The 2 ms limit keeps the loop turning without traffic, so that queued datagrams leave
      // close to their time and stop_ is noticed.
      poll(fds.data(), fds.size(), 2);
      for (const pollfd& fd : fds) {
        if ((fd.revents & POLLIN) == 0) continue;
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const ssize_t got =
            recvfrom(fd.fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
        // After the cut, datagrams are still read and then dropped; left unread they would make
        // each poll return at once.
        if (got <= 0 || cut_) continue;
        if (fd.fd == front_) {
          const std::uint64_t key = (std::uint64_t{from.sin_addr.s_addr} << 16) | from.sin_port;
          auto it = upstream_.find(key);
          if (it == upstream_.end()) {
            it = upstream_.emplace(key, Bound()).first;
            clientOf[it->second] = from;
          }
          // Sent from the client's own upstream socket, after the delay. With 150 ms each way, a
          // question and its answer take at least 300 ms.
          queue.push_back({Clock::now() + delay_, it->second, server, {buffer, buffer + got}});
        } else {
          // Sent from front_, so that the client gets its answer from the address it wrote to.
          queue.push_back({Clock::now() + delay_, front_, clientOf[fd.fd], {buffer, buffer + got}});
        }
      }
      // One delay for all keeps the queue sorted by due time: when the front is not due, nothing
      // behind it is.
      while (!queue.empty() && queue.front().due <= Clock::now()) {
        const Datagram& d = queue.front();
        // Checked again here, so that datagrams queued before the cut are lost too. `d` refers
        // into the queue and is dead after pop_front.
        if (!cut_) {
          sendto(d.socket, d.bytes.data(), d.bytes.size(), 0,
                 reinterpret_cast<const sockaddr*>(&d.to), sizeof d.to);
        }
        queue.pop_front();
      }
    }
  }

  const std::chrono::milliseconds delay_;
  const int front_;
  std::map<std::uint64_t, int> upstream_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> cut_{false};
  std::thread thread_;
};

}  // namespace

// Checks the view from each side: both agree on the session's name, its host and the number of
// players, while only the first peer is the server.
TEST(SessionE2E, TwoPlayersWithEqualPropertiesMeetAndTheFirstHosts) {
  ServerProcess server;
  Pair pair(server.Port());
  ASSERT_TRUE(pair.host.start.Value().ok);
  ASSERT_TRUE(pair.client.start.Value().ok);
  EXPECT_TRUE(pair.host->IsServer());
  EXPECT_FALSE(pair.client->IsServer());
  EXPECT_EQ(pair.host->SessionName(), pair.client->SessionName());
  EXPECT_FALSE(pair.host->SessionName().empty());
  EXPECT_EQ(pair.host->ActivePlayers().size(), 2u);
  EXPECT_EQ(pair.client->ActivePlayers().size(), 2u);
  EXPECT_EQ(pair.client->HostPlayer(), pair.host->LocalPlayer());
  // The host hears of itself, then of the client; the client of itself only.
  EXPECT_EQ(pair.host.journal->joined,
            (std::vector{pair.host->LocalPlayer(), pair.client->LocalPlayer()}));
  EXPECT_EQ(pair.client.journal->joined, std::vector{pair.client->LocalPlayer()});
  EXPECT_TRUE(pair.client.journal->connected);
}

TEST(SessionE2E, DifferentPropertiesNeverMeet) {
  ServerProcess server;
  // Each case differs in one respect: the level, leading zeros in a text, the text itself, a
  // property one side leaves out, and the number 2 against the text "2".
  const std::vector<std::pair<net::SessionProperties, net::SessionProperties>> cases = {
      {{{"Level", 0}, {"Room", std::string()}}, {{"Level", 1}, {"Room", std::string()}}},
      {{{"Level", 1}, {"Room", std::string("042")}},
       {{"Level", 1}, {"Room", std::string("00042")}}},
      {{{"Level", 1}, {"Room", std::string()}}, {{"Level", 1}, {"Room", std::string("12345")}}},
      {{{"Level", 1}}, {{"Level", 1}, {"Room", std::string()}}},
      {{{"Level", 2}}, {{"Level", std::string("2")}}},
  };
  for (const auto& [first, second] : cases) {
    TestPeer a = StartPeer(server.Port(), first);
    ASSERT_TRUE(StartAndWait(a));
    TestPeer b = StartPeer(server.Port(), second);
    // The first peer is already hosting and is pumped while the second asks, so there is a session
    // with a free seat that the second must pass by.
    ASSERT_TRUE(StartAndWait(b, {a.runner.get()}));
    EXPECT_TRUE(a->IsServer());
    EXPECT_TRUE(b->IsServer()) << "the second request must host a session of its own";
    EXPECT_NE(a->SessionName(), b->SessionName());
  }
}

TEST(SessionE2E, AThirdPlayerNeverJoinsAFullRoom) {
  ServerProcess server;
  // The first round relies on the full room alone; in the second the host also closes and hides
  // it. Either way the third player, with equal properties, hosts a new session.
  for (bool hostCloses : {false, true}) {
    const net::SessionProperties room = {{"Level", 2}, {"Room", std::string("777")}};
    Pair pair(server.Port(), room);
    if (hostCloses) {
      EXPECT_TRUE(pair.host->SetOpen(false));
      EXPECT_TRUE(pair.host->SetVisible(false));
      EXPECT_FALSE(pair.client->SetOpen(true)) << "only the host opens the room";
    }
    // Gives the host's flags time to reach the server before the third player asks.
    PumpFor(pair.All(), 50ms);
    TestPeer third = StartPeer(server.Port(), room);
    ASSERT_TRUE(StartAndWait(third, pair.All()));
    EXPECT_TRUE(third->IsServer());
    EXPECT_NE(third->SessionName(), pair.host->SessionName());
    // A join that should not happen would reach the host only after a moment, so the count is
    // taken after pumping all three.
    PumpFor({pair.host.runner.get(), pair.client.runner.get(), third.runner.get()}, 50ms);
    EXPECT_EQ(pair.host->ActivePlayers().size(), 2u);
  }
}

TEST(SessionE2E, TheHostLeavingEndsTheSessionForTheOthers) {
  ServerProcess server;
  Pair pair(server.Port());
  auto done = pair.host->Shutdown(net::ShutdownReason::OK);
  // Two separate ends are awaited: the host's own shutdown, and the client learning of it through
  // the server.
  ASSERT_TRUE(PumpUntil(pair.All(), [&] { return done.IsDone() && !pair.client->IsRunning(); }));
  EXPECT_EQ(done.Value(), net::ShutdownReason::OK);
  EXPECT_TRUE(pair.host->IsShutdownComplete());
  // Comparing whole vectors also checks that each callback came exactly once.
  EXPECT_EQ(pair.client.journal->shutdowns, std::vector{net::ShutdownReason::HOST_LEFT});
  EXPECT_EQ(pair.client.journal->disconnects, std::vector{net::ShutdownReason::HOST_LEFT});
}

TEST(SessionE2E, AClientLeavingLeavesTheHostRunningAndFreesTheSeat) {
  ServerProcess server;
  Pair pair(server.Port());
  // Read while the client is still in the session, to compare with what the host hears after it
  // has left.
  const auto clientPlayer = pair.client->LocalPlayer();
  pair.client->Shutdown();
  ASSERT_TRUE(PumpUntil(pair.All(), [&] { return !pair.host.journal->left.empty(); }));
  EXPECT_EQ(pair.host.journal->left, std::vector{clientPlayer});
  EXPECT_TRUE(pair.host->IsRunning());
  EXPECT_EQ(pair.host->ActivePlayers().size(), 1u);
  TestPeer next = StartPeer(server.Port(), LEVEL1);
  ASSERT_TRUE(StartAndWait(next, {pair.host.runner.get()}));
  // The same session name shows that the newcomer took the freed seat instead of hosting a session
  // of its own.
  EXPECT_EQ(next->SessionName(), pair.host->SessionName());
}

TEST(SessionE2E, RemoteCallsAreRelayedByRole) {
  ServerProcess server;
  Pair pair(server.Port());
  // The host has state authority and the client input authority. ToClient may be called with the
  // first, ToHost with the second, and the refusals below swap them.
  auto object = pair.SpawnMatch();
  // Each runner holds its own copy of the object; the shared id leads from the host's copy to the
  // client's.
  auto onClient = pair.client->FindObject(object->Id()).lock();
  ASSERT_TRUE(onClient);
  EXPECT_TRUE(onClient->HasInputAuthority());
  EXPECT_FALSE(onClient->HasStateAuthority());
  EXPECT_TRUE(object->HasStateAuthority());

  EXPECT_EQ(object->Rpc("ToClient", "GAMES0:[12,5,5,40]"), net::RpcResult::SENT);
  EXPECT_EQ(onClient->Rpc("ToHost", "REFRESHSCORE:3;120"), net::RpcResult::SENT);
  // The two calls cross in opposite directions, so neither arrival says anything about the other.
  ASSERT_TRUE(PumpUntil(pair.All(), [&] {
    return !pair.client.journal->calls.empty() && !pair.host.journal->calls.empty();
  }));
  EXPECT_EQ(pair.client.journal->calls[0].text, "GAMES0:[12,5,5,40]");
  EXPECT_EQ(pair.client.journal->calls[0].source, pair.host->LocalPlayer());
  EXPECT_EQ(pair.host.journal->calls[0].rpc, "ToHost");
  EXPECT_EQ(pair.host.journal->calls[0].text, "REFRESHSCORE:3;120");

  // Each side lacks the other's source role; the runner refuses before sending.
  EXPECT_EQ(onClient->Rpc("ToClient", "x"), net::RpcResult::NOT_AUTHORIZED);
  EXPECT_EQ(object->Rpc("ToHost", "x"), net::RpcResult::NOT_AUTHORIZED);
  // The limit lies between these two lines: 504 one-byte characters pass, 505 are refused.
  EXPECT_EQ(object->Rpc("ToClient", std::string(505, 'a')), net::RpcResult::TEXT_TOO_LONG);
  EXPECT_EQ(object->Rpc("ToClient", std::string(504, 'a')), net::RpcResult::SENT);
  // The byte C3 opens a two-byte character that never gets its second byte.
  EXPECT_EQ(object->Rpc("ToClient", "\xC3"), net::RpcResult::INVALID_UTF8);
  EXPECT_EQ(object->Rpc("Nope", "x"), net::RpcResult::UNKNOWN_RPC);
  // A call whose targets include the sender runs here too.
  EXPECT_EQ(object->Rpc("ToAll", "hello"), net::RpcResult::SENT);
  // Three calls reach the client: the first text, the 504 characters and "hello". The refused ones
  // must leave no trace, or the count and the indices below would shift.
  ASSERT_TRUE(PumpUntil(pair.All(), [&] { return pair.client.journal->calls.size() == 3; }));
  EXPECT_EQ(pair.host.journal->calls.back().text, "hello");
  EXPECT_EQ(pair.client.journal->calls[1].text.size(), 504u);
  EXPECT_EQ(pair.client.journal->calls[2].text, "hello");
}

TEST(SessionE2E, ALateJoinerReceivesObjectsAndTexts) {
  ServerProcess server;
  // A player count of 3 leaves seats free for the late joiner.
  TestPeer host = StartPeer(server.Port(), LEVEL1, 3);
  ASSERT_TRUE(StartAndWait(host));
  auto object = host->Spawn("Match", net::PlayerRef{}).lock();
  ASSERT_TRUE(object);
  // 300 characters of two bytes each: cut to 128 characters, never inside one.
  std::string text;
  for (int i = 0; i < 300; ++i) text += "\xC3\xA9";
  object->SetText("_GamesData", text);
  // 128 characters of two bytes make 256 bytes, out of the 600 written.
  EXPECT_EQ(object->GetText("_GamesData").size(), 256u);
  EXPECT_TRUE(base::IsValidUtf8(object->GetText("_GamesData")));
  EXPECT_TRUE(host.journal->textsChanged.empty()) << "never inside the writer's own call";
  // The writer is told of its own change as well, from its next Poll.
  host->Poll();
  EXPECT_EQ(host.journal->textsChanged, std::vector<std::string>{"_GamesData"});

  TestPeer late = StartPeer(server.Port(), LEVEL1, 3);
  ASSERT_TRUE(StartAndWait(late, {host.runner.get()}));
  // The text was written before this peer joined, so its change callback shows that the object's
  // current state was sent along, not just later writes.
  ASSERT_TRUE(PumpUntil({host.runner.get(), late.runner.get()},
                        [&] { return !late.journal->textsChanged.empty(); }));
  auto seen = late->FindObject(object->Id()).lock();
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->TemplateName(), "Match");
  EXPECT_EQ(seen->StateAuthority(), host->LocalPlayer());
  EXPECT_EQ(seen->GetText("_GamesData"), object->GetText("_GamesData"));
  EXPECT_EQ(late->Objects().size(), 1u);

  // A write without state authority changes nothing anywhere.
  seen->SetText("_GamesData", "client");
  // A write that is ignored gives no signal to wait for, so both sides are pumped for a while. Had
  // "client" got through, the size would be 6 instead of 256.
  PumpFor({host.runner.get(), late.runner.get()}, 50ms);
  EXPECT_EQ(object->GetText("_GamesData").size(), 256u);
  EXPECT_EQ(seen->GetText("_GamesData").size(), 256u);

  ASSERT_TRUE(host->Despawn(object->Id()));
  // The test's shared pointer still holds the object, but it counts as despawned at once, and
  // reading a text from it throws instead of returning the old value.
  EXPECT_FALSE(object->IsSpawned());
  EXPECT_THROW(object->GetText("_GamesData"), net::PropertyAccessError);
  ASSERT_TRUE(PumpUntil({host.runner.get(), late.runner.get()},
                        [&] { return !late.journal->despawned.empty(); }));
  EXPECT_TRUE(late->Objects().empty());
  EXPECT_TRUE(host->Objects().empty());
}

TEST(SessionE2E, StoppingTheServerTellsEveryPeerAndExitsZero) {
  // No drain: the stop cuts the match at once.
  auto server = std::make_unique<ServerProcess>(std::vector<std::string>{"--drain-timeout", "0"});
  Pair pair(server->Port());
  // Stop() returns after the server has exited, and only then are the peers pumped. The reason
  // they report must therefore have been sent before the exit; a link merely lost would read
  // CONNECTION_LOST.
  EXPECT_EQ(server->Stop(), 0);
  ASSERT_TRUE(
      PumpUntil(pair.All(), [&] { return !pair.host->IsRunning() && !pair.client->IsRunning(); }));
  EXPECT_EQ(pair.host.journal->shutdowns, std::vector{net::ShutdownReason::SERVER_STOPPING});
  EXPECT_EQ(pair.client.journal->shutdowns, std::vector{net::ShutdownReason::SERVER_STOPPING});
}

TEST(SessionE2E, ADeadServerIsNoticedWithinTheLinkTimeOutEvenOnASlowLink) {
  ServerProcess server({"--idle-timeout", "600"});
  // On a slow link ENet alone waits up to 30 s, longer than a round; the runners wait 5 s.
  SlowLink link(server.Port(), 150ms);
  // Both peers connect through the link, each over its own upstream socket, so a single Cut()
  // silences the server for both.
  Pair pair(link.Port());
  auto match = pair.SpawnMatch();
  // A second on the slow road lets ENet measure round trips of 300 ms and more, on which its own
  // time-outs depend.
  PumpFor(pair.All(), 1s);
  link.Cut();
  // SENT means that the runner accepted the call, not that it arrived: the link is already cut.
  EXPECT_EQ(match->Rpc("ToClient", "GAMES0:[1]"), net::RpcResult::SENT);
  // The 20 s limit lies between the runners' 5 s and the 30 s ENet may take, so the test fails if
  // the runners leave the matter to ENet.
  ASSERT_TRUE(PumpUntil(
      pair.All(), [&] { return !pair.host->IsRunning() && !pair.client->IsRunning(); }, 20s));
  EXPECT_EQ(pair.host.journal->disconnects, std::vector{net::ShutdownReason::CONNECTION_LOST});
  EXPECT_EQ(pair.client.journal->disconnects, std::vector{net::ShutdownReason::CONNECTION_LOST});
}

TEST(SessionE2E, WaitingCountsFollowTheSeatsAtOnce) {
  ServerProcess server;
  TestPeer waiting = StartPeer(server.Port(), {{"Level", 2}, {"Room", std::string()}});
  ASSERT_TRUE(StartAndWait(waiting));
  TestPeer asker = StartPeer(server.Port(), {{"Level", 0}, {"Room", std::string("1")}});
  ASSERT_TRUE(StartAndWait(asker, {waiting.runner.get()}));
  const std::vector<net::SessionRunner*> both = {waiting.runner.get(), asker.runner.get()};
  const auto ask = [&](const net::SessionProperties& properties) {
    // Answers arrive through a callback and are only appended to the journal. Asking one question
    // at a time and waiting for the list to grow makes the last entry the answer to this one.
    const std::size_t before = asker.journal->waitingCounts.size();
    EXPECT_TRUE(asker->RequestWaitingCount(properties));
    EXPECT_TRUE(PumpUntil(both, [&] { return asker.journal->waitingCounts.size() > before; }));
    return asker.journal->waitingCounts.back();
  };
  // A count asks for a subset: Level alone finds the peer that also has a Room. Starting a game,
  // in contrast, needs equal properties.
  EXPECT_EQ(ask({{"Level", 2}}), 1u);
  EXPECT_EQ(ask({{"Level", 2}, {"Room", std::string()}}), 1u);
  EXPECT_EQ(ask({{"Level", 1}}), 0u);
  EXPECT_EQ(ask({{"Level", 0}}), 1u) << "the asker waits too, at its own level";
  auto done = waiting->Shutdown();
  // The counts are asked for again only when the shutdown is complete, so the next answer must
  // already be without that seat.
  ASSERT_TRUE(PumpUntil(both, [&] { return done.IsDone(); }));
  EXPECT_EQ(ask({{"Level", 2}}), 0u) << "the seat is forgotten as soon as its peer leaves";
}

// A probe asks before it starts anything: it takes no seat and leaves no session behind.
TEST(SessionE2E, AProbeCountsWaitingPlayersWithoutStarting) {
  ServerProcess server;
  TestPeer host = StartPeer(server.Port(), {{"Level", 0}, {"Room", std::string("042")}});
  ASSERT_TRUE(StartAndWait(host));
  net::SessionRunner probe(TestTemplate(server.Port()));
  // One count comes back per question, in the order asked. The first shares only the Room with the
  // host and the third matches nothing, so the result is 0, 1, 0.
  auto counts = probe.ProbeWaiting({{{"Level", 1}, {"Room", std::string("042")}},
                                    {{"Level", 0}, {"Room", std::string("042")}},
                                    {{"Room", std::string("777")}}});
  ASSERT_TRUE(PumpUntil({host.runner.get(), &probe}, [&] { return counts.IsDone(); }));
  EXPECT_EQ(counts.Value(), (std::vector<std::uint32_t>{0, 1, 0}));
  EXPECT_FALSE(probe.IsRunning());
  // Value() is read without any pumping, so the refusal has to be there as soon as StartGame
  // returns.
  EXPECT_TRUE(probe.StartGame({}).Value().shutdownReason == net::ShutdownReason::INVALID_ARGUMENTS)
      << "a probed runner is spent";

  // Nothing is expected to listen on port 1, and the short time-out keeps the failure quick.
  net::RunnerTemplate quick = TestTemplate(1);
  quick.connectTimeout = 200ms;
  net::SessionRunner unreachable(quick);
  auto none = unreachable.ProbeWaiting({{{"Level", 0}}});
  ASSERT_TRUE(PumpUntil({&unreachable}, [&] { return none.IsDone(); }));
  // An empty list means that no answer came; a server with nobody waiting would give a 0 for the
  // question.
  EXPECT_TRUE(none.Value().empty());
}

TEST(SessionE2E, AFullServerRefusesWithAReason) {
  // The pair takes both places, so the third peer is refused as it connects, before its properties
  // matter. That is why the reason shows up among the connect failures.
  ServerProcess server({"--max-peers", "2"});
  Pair pair(server.Port(), LEVEL1);
  TestPeer third = StartPeer(server.Port(), LEVEL1);
  // StartAndWait is true once the start has an answer, even if that answer is a refusal.
  ASSERT_TRUE(StartAndWait(third, pair.All()));
  EXPECT_FALSE(third.start.Value().ok);
  EXPECT_EQ(third.start.Value().shutdownReason, net::ShutdownReason::SERVER_FULL);
  EXPECT_EQ(third.journal->connectFailures, std::vector{net::ShutdownReason::SERVER_FULL});
  EXPECT_FALSE(third->IsRunning());
  EXPECT_TRUE(pair.host->IsRunning());
}

TEST(SessionE2E, AFailedStartGivesItsReason) {
  // Here the second peer does get its connection; it is the new session that exceeds the limit,
  // because its level keeps it out of the existing one. The reason arrives as a shutdown.
  ServerProcess server({"--max-sessions", "1"});
  TestPeer first = StartPeer(server.Port(), {{"Level", 0}});
  ASSERT_TRUE(StartAndWait(first));
  TestPeer second = StartPeer(server.Port(), {{"Level", 1}});
  ASSERT_TRUE(StartAndWait(second, {first.runner.get()}));
  EXPECT_EQ(second.start.Value().shutdownReason, net::ShutdownReason::MAX_SESSIONS);
  EXPECT_EQ(second.journal->shutdowns, std::vector{net::ShutdownReason::MAX_SESSIONS});

  net::RunnerTemplate quick = TestTemplate(1);
  quick.connectTimeout = 200ms;
  net::SessionRunner unreachable(quick);
  auto start = unreachable.StartGame({});
  ASSERT_TRUE(PumpUntil({&unreachable}, [&] { return start.IsDone(); }));
  EXPECT_EQ(start.Value().shutdownReason, net::ShutdownReason::CONNECT_FAILED);
  EXPECT_FALSE(unreachable.IsRunning());
  auto again = unreachable.StartGame({});
  // The second start is answered at once, without pumping, and the runner does not try to connect
  // again.
  EXPECT_TRUE(again.IsDone());
  EXPECT_FALSE(again.Value().ok) << "a runner starts once";
}

TEST(SessionE2E, HttpServesHealthMetricsAndConfig) {
  const std::string path = ::testing::TempDir() + "/tallino-remote-config.json";
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // server starts.
  std::ofstream(path) << R"({"Level0": [[1, -1, 2, -9, 3]], "Level0_duration": 90})";
  ServerProcess server({"--config", path});
  int status = 0;
  EXPECT_EQ(server.Get("/healthz", &status), "ok\n");
  EXPECT_EQ(status, 200);
  // The body is compared character for character: the file is served as written, not parsed and
  // printed anew.
  EXPECT_EQ(server.Get("/config", &status),
            R"({"Level0": [[1, -1, 2, -9, 3]], "Level0_duration": 90})");
  {
    Pair pair(server.Port());
    auto object = pair.SpawnMatch();
    object->Rpc("ToClient", "x");
    ASSERT_TRUE(PumpUntil(pair.All(), [&] { return !pair.client.journal->calls.empty(); }));
    PumpFor(pair.All(), 250ms);  // the gauges follow within a tenth of a second
    const std::string metrics = server.Get("/metrics", &status);
    EXPECT_EQ(status, 200);
    // The newline belongs to the pattern; without it a value of 20 would match as well.
    EXPECT_NE(metrics.find("tallino_peers 2\n"), std::string::npos) << metrics;
    EXPECT_NE(metrics.find("tallino_sessions{state=\"full\"} 1\n"), std::string::npos);
    EXPECT_NE(metrics.find("tallino_sessions{state=\"open\"} 0\n"), std::string::npos);
    // The totals depend on how the traffic went, so a value of zero is all that is ruled out.
    EXPECT_EQ(metrics.find("tallino_messages_relayed_total 0\n"), std::string::npos);
    EXPECT_EQ(metrics.find("tallino_received_bytes_total 0\n"), std::string::npos);
    // The counter is listed with its labels at 0 although nobody has been refused yet.
    EXPECT_NE(metrics.find("tallino_refusals_total{kind=\"peer\",reason=\"server_full\"} 0"),
              std::string::npos);
  }
  ServerProcess bare;
  // Without --config there is nothing to serve, and the path answers 404.
  bare.Get("/config", &status);
  EXPECT_EQ(status, 404);
}

// What Prometheus's own checker says of a scrape taken after a match (names, types, units,
// HELP), and the process's figures read right from /proc.
TEST(SessionE2E, MetricsPassPromtoolAndTellTheBuildAndTheProcess) {
  // Taken before the server starts, as the lower bound for the start time it reports.
  const double before =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  ServerProcess server;
  {
    // The pair lives in a block of its own, so that both peers are gone and the session ends
    // before the metrics are read.
    Pair pair(server.Port());
    auto object = pair.SpawnMatch();
    object->Rpc("ToClient", "x");
    ASSERT_TRUE(PumpUntil(pair.All(), [&] { return !pair.client.journal->calls.empty(); }));
  }
  // Once the session's end is counted, every histogram holds a sample.
  std::string metrics;
  // 3000 rounds with 10 ms of sleep give the server at least 30 s to count the session's end.
  for (int i = 0; i < 3000; ++i) {
    metrics = server.Get("/metrics");
    // A sample that is still missing is nullopt, which never equals 1.0, so the loop goes on in
    // that case too.
    if (MetricValue(metrics, "tallino_session_length_seconds_count") == 1.0) break;
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_EQ(MetricValue(metrics, "tallino_session_length_seconds_count"), 1.0) << metrics;
  const std::string path = testing::TempDir() + "/tallino-metrics.txt";
  std::ofstream(path) << metrics;
  const ProgramResult check =
      RunProgram("/bin/sh", {"-c", "promtool check metrics < \"$0\"", path});
  EXPECT_EQ(check.exitCode, 0) << check.out << check.err << metrics;

  EXPECT_EQ(MetricValue(metrics, "tallino_build_info{version=\"" TALLINO_VERSION "\"}"), 1.0);
  const double now =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  // The boot time /proc gives and the wall clock may differ by a little.
  const double started = MetricValue(metrics, "process_start_time_seconds").value_or(0);
  // 300 s of slack on either side absorbs the clocks' difference, yet still catches a wrong unit
  // or a time counted from boot.
  EXPECT_GT(started, before - 300);
  EXPECT_LT(started, now + 300);
  const double resident = MetricValue(metrics, "process_resident_memory_bytes").value_or(0);
  // 1 << 20 is 1 MiB. A figure left in pages of 4 KiB would fall short of it: 8 MiB are only 2048
  // pages.
  EXPECT_GT(resident, 1 << 20);
  EXPECT_GE(MetricValue(metrics, "process_virtual_memory_bytes").value_or(0), resident);
  const double fds = MetricValue(metrics, "process_open_fds").value_or(0);
  EXPECT_GE(fds, 4) << "standard streams and the two ports";
  // A missing limit counts as 0 and fails the comparison.
  EXPECT_LE(fds, MetricValue(metrics, "process_max_fds").value_or(0));
  // Zero is allowed, as a short run may use hardly any processor time; the default of -1 makes a
  // missing sample fail.
  EXPECT_GE(MetricValue(metrics, "process_cpu_seconds_total").value_or(-1), 0);
}

namespace {

// Polls /readyz until it answers `wanted`; false if it never did (a hang guard).
bool ReadyzTurns(const ServerProcess& server, int wanted) {
  const auto until = std::chrono::steady_clock::now() + 30s;
  int status = 0;
  while (std::chrono::steady_clock::now() < until) {
    // When nothing answers, Get() sets -1, which simply leads to another try.
    server.Get("/readyz", &status);
    if (status == wanted) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

}  // namespace

TEST(SessionE2E, ADrainLetsTheMatchEndRefusesNewSessionsAndExitsZero) {
  ServerProcess server;
  // Waiting for 200 first makes the later 503 a real change, not a server that was never ready.
  ASSERT_TRUE(ReadyzTurns(server, 200));
  Pair pair(server.Port());
  auto match = pair.SpawnMatch();
  // Alone in a session, nothing to finish: sent on at once.
  TestPeer waiting = StartPeer(server.Port(), {{"Level", 2}, {"Room", std::string()}});
  ASSERT_TRUE(StartAndWait(waiting));

  // Signal() returns at once, unlike Stop(), which would wait for the exit and leave no time to
  // look at the drain.
  server.Signal(SIGTERM);
  // The 503 shows that the drain has begun, so everything below happens during it.
  ASSERT_TRUE(ReadyzTurns(server, 503));
  ASSERT_TRUE(PumpUntil({waiting.runner.get()}, [&] { return !waiting->IsRunning(); }));
  EXPECT_EQ(waiting.journal->shutdowns, std::vector{net::ShutdownReason::SERVER_STOPPING});
  // This client sends nothing, not even a Hello: the refusal comes on connecting.
  RawClient late(server.Port());
  auto refused = late.WaitFor<net::Refused>();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->reason, net::ShutdownReason::SERVER_STOPPING);
  int status = 0;
  // Health and readiness part ways here: the draining server is alive, but wants no new players.
  EXPECT_EQ(server.Get("/healthz", &status), "ok\n");

  // The match goes on: a call still crosses, and its end is the players' own.
  EXPECT_EQ(match->Rpc("ToClient", "GAMES0:[1]"), net::RpcResult::SENT);
  ASSERT_TRUE(PumpUntil(pair.All(), [&] { return !pair.client.journal->calls.empty(); }));
  // A limit of 0 only asks whether the process has ended, and nullopt says that it still runs for
  // the sake of the match.
  EXPECT_EQ(server.WaitFor(0), std::nullopt);
  pair.host->Shutdown();
  ASSERT_TRUE(PumpUntil(pair.All(), [&] { return !pair.client->IsRunning(); }));
  // HOST_LEFT instead of SERVER_STOPPING proves that the players ended the match, not the drain.
  EXPECT_EQ(pair.client.journal->shutdowns, std::vector{net::ShutdownReason::HOST_LEFT});
  // With the last match over, the server exits by itself, without a second signal.
  EXPECT_EQ(server.WaitFor(60), std::optional<int>(0)) << server.Log();
}

TEST(SessionE2E, TheDrainTimeOutCutsAMatchThatWouldOutlastIt) {
  ServerProcess server({"--drain-timeout", "1"});
  Pair pair(server.Port());
  server.Signal(SIGTERM);
  // Nobody ends this match, so only the 1 s drain limit can stop the runners; the 60 s merely
  // guard against a hang.
  ASSERT_TRUE(PumpUntil(
      pair.All(), [&] { return !pair.host->IsRunning() && !pair.client->IsRunning(); }, 60s));
  EXPECT_EQ(pair.host.journal->shutdowns, std::vector{net::ShutdownReason::SERVER_STOPPING});
  EXPECT_EQ(pair.client.journal->shutdowns, std::vector{net::ShutdownReason::SERVER_STOPPING});
  // A drain that was cut short still counts as a clean exit with code 0; the log line checked
  // below tells the two apart.
  EXPECT_EQ(server.WaitFor(60), std::optional<int>(0)) << server.Log();
  EXPECT_NE(server.Log().find("drain time-out"), std::string::npos) << server.Log();
}
