// A raw client that breaks the rules of the wire protocol, in a session with two honest runners:
// each offence is refused, and only the offender is affected.
#include <functional>
#include <variant>

#include <gtest/gtest.h>

#include "tests/server/raw_client.h"
#include "tests/server/server_process.h"
#include "tests/server/session_support.h"

using namespace std::chrono_literals;

namespace {

// The room as a runner asks for it. RoomOnWire must say the same in the wire's form, with numbers
// and texts in separate lists, or the raw client would not be matched into the fixture's session.
const net::SessionProperties ROOM = {{"Level", 1}, {"Room", std::string("4242")}};

net::PropertySet RoomOnWire() {
  net::PropertySet set;
  set.ints = {{"Level", 1}};
  set.texts = {{"Room", "4242"}};
  return set;
}

// Host, honest client and the offender in one three-seat session. The host spawns one object
// for the offender (its input authority) and one for the honest client.
class Offender : public ::testing::Test {
 protected:
  // The order matters: the host starts first and so creates the session, and the objects are
  // spawned only once it sees all three players, since each is given to one of them.
  void SetUp() override {
    host = StartPeer(server.Port(), ROOM, 3);
    ASSERT_TRUE(StartAndWait(host));
    honest = StartPeer(server.Port(), ROOM, 3);
    ASSERT_TRUE(StartAndWait(honest, {host.runner.get()}));
    raw = std::make_unique<RawClient>(server.Port());
    ASSERT_TRUE(raw->Join(RoomOnWire(), 3));
    ASSERT_TRUE(PumpUntil(All(), [&] { return host->ActivePlayers().size() == 3; }));
    theirs = host->Spawn("Match", net::PlayerRef{raw->Player()}).lock();
    honests = host->Spawn("Match", honest->LocalPlayer()).lock();
    ASSERT_TRUE(theirs && honests);
    // Two waits for two objects. WaitFor remembers how far it has read, so the second finds the
    // next Spawned and not the first again.
    ASSERT_TRUE(RawWaitFor<net::Spawned>());
    ASSERT_TRUE(RawWaitFor<net::Spawned>());
    ASSERT_TRUE(PumpUntil(All(), [&] { return honest.journal->spawned.size() == 2; }));
  }

  std::vector<net::SessionRunner*> All() { return {host.runner.get(), honest.runner.get()}; }

  // The honest pair still plays: a call each way arrives.
  void ExpectPartnersGoOn() {
    // The counts are taken before the calls and must only grow, so this can run many times in one
    // test, after any number of earlier calls.
    ASSERT_TRUE(host->IsRunning());
    ASSERT_TRUE(honest->IsRunning());
    auto mine = honest->FindObject(honests->Id()).lock();
    ASSERT_TRUE(mine);
    const std::size_t hostCalls = host.journal->calls.size();
    const std::size_t honestCalls = honest.journal->calls.size();
    EXPECT_EQ(honests->Rpc("ToClient", "REFRESHSCORE:1;10"), net::RpcResult::SENT);
    EXPECT_EQ(mine->Rpc("ToHost", "REFRESHSCORE:2;20"), net::RpcResult::SENT);
    EXPECT_TRUE(PumpUntil(All(), [&] {
      return host.journal->calls.size() > hostCalls && honest.journal->calls.size() > honestCalls;
    }));
  }

  // Pumps the runners while the raw client waits, so the server's relays flow both ways.
  template <class T>
  std::optional<T> RawWaitFor() {
    // Each turn gives the raw client about 1 ms, then the runners are pumped again; one long wait
    // would leave them unserviced. A dropped link ends the wait, and the result may then be empty.
    std::optional<T> got;
    PumpUntil(All(), [&] {
      got = raw->WaitFor<T>(1ms);
      return got.has_value() || !raw->Connected();
    });
    return got;
  }

  // Declared first and so destroyed last: the raw client and the runners go while their server is
  // still up.
  ServerProcess server;
  TestPeer host;
  TestPeer honest;
  std::unique_ptr<RawClient> raw;
  std::shared_ptr<net::NetworkObject> theirs;
  std::shared_ptr<net::NetworkObject> honests;
};

}  // namespace

TEST_F(Offender, RequestsBeyondItsRolesAreRefusedAndItStays) {
  struct Case {
    const char* what;
    std::function<net::Message()> request;
    net::NoticeCode expected;
  };
  // The first two cases part the two halves of the rule: one makes a call of the wrong kind on the
  // client's own object, the other a call of the right kind on somebody else's.
  const std::vector<Case> cases = {
      {"a host-only call from the client",
       [&] {
         return net::Rpc{theirs->Id(), 0, "GAMES0:[1]"};
       },
       net::NoticeCode::NOT_AUTHORIZED},
      {"a client call on an object it has no input authority over",
       [&] {
         return net::Rpc{honests->Id(), 1, "CLIENTREADY:"};
       },
       net::NoticeCode::NOT_AUTHORIZED},
      {"a call on no object",
       [&] {
         return net::Rpc{999, 1, "x"};
       },
       net::NoticeCode::UNKNOWN_OBJECT},
      {"a call the template does not declare",
       [&] {
         return net::Rpc{theirs->Id(), 9, "x"};
       },
       net::NoticeCode::UNKNOWN_RPC},
      {"a replicated text written by the client",
       [&] {
         return net::SetText{theirs->Id(), 0, "cheat"};
       },
       net::NoticeCode::NOT_AUTHORIZED},
      {"a spawn by the client",
       [&] {
         return net::Spawn{{77, "Match", raw->Player(), {}, {}}};
       },
       net::NoticeCode::NOT_HOST},
      {"a despawn by the client", [&] { return net::Despawn{theirs->Id()}; },
       net::NoticeCode::NOT_HOST},
      {"closing the room as a client",
       [&] {
         return net::SetSessionFlags{false, false};
       },
       net::NoticeCode::NOT_HOST},
      {"a second start", [&] { return net::StartGame{}; }, net::NoticeCode::ALREADY_IN_SESSION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Counted afresh for each case, because ExpectPartnersGoOn adds a call to the host's journal
    // every round.
    const std::size_t hostCalls = host.journal->calls.size();
    raw->Send(c.request());
    auto notice = RawWaitFor<net::Notice>();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->code, c.expected);
    EXPECT_TRUE(raw->Connected());
    // A call that is not relayed gives no event to wait for, so the runners get 20 ms in which a
    // wrongly relayed one could show up.
    PumpFor(All(), 20ms);
    EXPECT_EQ(host.journal->calls.size(), hostCalls) << "nothing was relayed";
    EXPECT_EQ(theirs->GetText("_GamesData"), "");
    ExpectPartnersGoOn();
  }
  // Checked after all the cases: the refused spawn and despawn left the two objects of SetUp, and
  // the refused flags left the room open.
  EXPECT_EQ(host->Objects().size(), 2u);
  EXPECT_TRUE(host->IsOpen());
}

TEST_F(Offender, BrokenPacketsSendItAwayWithOneLogLine) {
  auto encoded = [](const net::Message& m) { return net::Encode(m); };
  std::vector<std::uint8_t> truncated = encoded(net::Rpc{1, 1, "REFRESHSCORE:3;120"});
  // Starts from a well-formed message, so that only its length is wrong: four bytes short here,
  // one too long below.
  truncated.resize(truncated.size() - 4);
  std::vector<std::uint8_t> trailing = encoded(net::Rpc{1, 1, "x"});
  trailing.push_back(0);
  std::vector<std::uint8_t> oversize(net::MAX_PACKET_BYTES + 1, 0);
  // The first byte is the message type. A known one is set so that the packet is refused for its
  // size and not for its type.
  oversize[0] = static_cast<std::uint8_t>(net::MessageType::RPC);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* logged;
  };
  // The sizes sit one past their limits: 505 bytes against 504, and 129 characters against 128,
  // the latter well within the byte limit so that the character rule is the one met. In the
  // invalid text, C3 opens a two-byte sequence which 28, a plain "(", cannot complete.
  const std::vector<Case> cases = {
      {"a text over 504 bytes", encoded(net::Rpc{1, 1, std::string(505, 'a')}), "text"},
      {"invalid UTF-8", encoded(net::Rpc{1, 1, "REFRESHSCORE:\xC3\x28"}), "invalid UTF-8"},
      {"a truncated packet", truncated, "truncated"},
      {"trailing bytes", trailing, "trailing"},
      {"an unknown message type", {200, 1, 2}, "unknown message type 200"},
      {"an empty packet", {}, "empty packet"},
      {"an oversize packet", oversize, "over 2048"},
      {"a message the server sends", encoded(net::Welcome{}), "wrong way"},
      {"a replicated text over 128 characters", encoded(net::SetText{1, 0, std::string(129, 'a')}),
       "over 128 characters"},
      {"a second hello", encoded(net::Hello{}), "second hello"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawClient offender(server.Port());
    // A fresh offender each time; the room is full, so it hosts a session of its own.
    ASSERT_TRUE(offender.Join(RoomOnWire(), 3));
    // Taken after the join, so the lines about the offender's session being created and joined
    // fall before it and only those caused by the bad packet are counted.
    const std::string before = server.Log();
    offender.SendBytes(c.bytes);
    auto refused = offender.WaitFor<net::Refused>();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->reason, net::ShutdownReason::PROTOCOL_ERROR);
    EXPECT_TRUE(offender.WaitDisconnected());
    const std::string added = server.Log().substr(before.size());
    // One line says why; the other, that the offender's session ended with it.
    EXPECT_EQ(std::count(added.begin(), added.end(), '\n'), 2) << added;
    EXPECT_NE(added.find("session ended"), std::string::npos) << added;
    EXPECT_NE(added.find(c.logged), std::string::npos) << added;
  }
  // The offender of the fixture breaks the protocol last: its partners see it leave and go on.
  const net::PlayerRef rawPlayer{raw->Player()};
  // A packet of one byte, the unknown type alone. The player's reference is taken beforehand, to
  // compare with whom the host saw leave.
  raw->SendBytes({200});
  ASSERT_TRUE(raw->WaitDisconnected());
  ASSERT_TRUE(PumpUntil(All(), [&] { return !host.journal->left.empty(); }));
  // Exactly one departure: the honest client must not be dropped along with the offender.
  EXPECT_EQ(host.journal->left, std::vector{rawPlayer});
  ExpectPartnersGoOn();
}

TEST_F(Offender, AFloodIsCutOffAndThePartnersGoOn) {
  net::QueryWaiting query;
  // The loop never polls, so the client does not notice being cut off midway and hands over all
  // 2000 queries. Each is an ordinary request; only their rate offends.
  for (int i = 0; i < 2000; ++i) raw->Send(query);
  auto refused = RawWaitFor<net::Refused>();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->reason, net::ShutdownReason::RATE_LIMITED);
  ASSERT_TRUE(raw->WaitDisconnected());
  ASSERT_TRUE(PumpUntil(All(), [&] { return !host.journal->left.empty(); }));
  ExpectPartnersGoOn();
  // The line break belongs to the search: without it a count of 10 or 17 would match as well.
  EXPECT_NE(server.Get("/metrics")
                .find("tallino_refusals_total{kind=\"peer\",reason=\"rate_limited\"} 1\n"),
            std::string::npos);
}

// Each client breaks a different rule of the opening: a version one too high, a request ahead of
// the hello, and no word at all, which the 300 ms limit ends.
TEST(Security, WrongVersionAndSilenceAreRefusedWithAReason) {
  ServerProcess server({"--hello-timeout-ms", "300"});
  RawClient old(server.Port());
  old.Send(net::Hello{net::PROTOCOL_VERSION + 1});
  auto refused = old.WaitFor<net::Refused>();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->reason, net::ShutdownReason::INCOMPATIBLE_VERSION);
  EXPECT_TRUE(old.WaitDisconnected());

  RawClient early(server.Port());
  early.Send(net::QueryWaiting{});
  refused = early.WaitFor<net::Refused>();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->reason, net::ShutdownReason::PROTOCOL_ERROR) << "nothing before hello";

  RawClient silent(server.Port());
  refused = silent.WaitFor<net::Refused>();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->reason, net::ShutdownReason::IDLE_TIMEOUT);
  EXPECT_TRUE(silent.WaitDisconnected());

  // A server of its own, with a short limit for a client that has been welcomed and then falls
  // quiet. The reason is the same as for a missing hello, so the log line is what tells the two
  // apart.
  ServerProcess strict({"--idle-timeout", "1"});
  RawClient idle(strict.Port());
  idle.Send(net::Hello{});
  ASSERT_TRUE(idle.WaitFor<net::Welcome>());
  refused = idle.WaitFor<net::Refused>();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->reason, net::ShutdownReason::IDLE_TIMEOUT);
  EXPECT_NE(strict.Log().find("idle for too long"), std::string::npos);
}

TEST(Security, ARefusedStartSaysWhatIsWrongWithItsProperties) {
  ServerProcess server;
  // Each list is within its bound; together they hold one property too many.
  net::PropertySet many;
  // Runs up to and including the limit, so it makes one property more than allowed, split between
  // the lists. Were the limit 10, the keys would be Key0 to Key10: six numbers and five texts.
  for (std::size_t i = 0; i <= net::MAX_SESSION_PROPERTIES; ++i) {
    if (i % 2 == 0) many.ints.push_back({"Key" + std::to_string(i), 1});
    if (i % 2 == 1) many.texts.push_back({"Key" + std::to_string(i), "a"});
  }
  // The key appears once in each list, so looking for duplicates within one list would not find
  // it.
  net::PropertySet twice;
  twice.ints = {{"Level", 1}};
  twice.texts = {{"Level", "1"}};
  const std::vector<std::pair<net::PropertySet, std::string>> cases = {
      {many, std::to_string(net::MAX_SESSION_PROPERTIES + 1) + " session properties, over the " +
                 std::to_string(net::MAX_SESSION_PROPERTIES) + " allowed"},
      {twice, "the session property key Level given twice"},
  };
  for (const auto& [properties, detail] : cases) {
    RawClient raw(server.Port());
    // Join waits for a StartResult and gives up when the link drops. That search does not move
    // past messages of other types, so the Refused that came meanwhile is still found by the next
    // wait, even though the connection is gone.
    EXPECT_FALSE(raw.Join(properties, 2));
    auto refused = raw.WaitFor<net::Refused>();
    ASSERT_TRUE(refused) << detail;
    EXPECT_EQ(refused->reason, net::ShutdownReason::PROTOCOL_ERROR);
    EXPECT_EQ(refused->detail, detail);
  }
}
