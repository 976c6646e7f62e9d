// The directory's decisions, in memory and in a real Redis: which session a start without a
// name joins, which one a name finds, how many players wait; and, shared between servers, that
// a seat held elsewhere is taken once, that a listing lives only while its server keeps it, and
// that servers racing for seats never seat a pair twice nor a third player in a room.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "server/local_matchmaker.h"
#include "server/metrics.h"
#include "server/redis_matchmaker.h"
#include "tests/server/redis_process.h"

namespace {

using Outcome = server::SeatClaim::Outcome;

const net::SessionProperties LEVEL_ONE = {{"Level", 1}};

server::SeatRequest Request(const net::SessionProperties& properties,
                            const std::string& lobby = "ranked") {
  server::SeatRequest request;
  request.lobby = lobby;
  request.name = "made";
  request.properties = properties;
  return request;
}

server::SeatRequest JoinOnly(const net::SessionProperties& properties,
                             const std::string& lobby = "ranked") {
  server::SeatRequest request = Request(properties, lobby);
  request.mayCreate = false;
  return request;
}

server::SeatRequest Named(const std::string& name, const std::string& lobby = "ranked") {
  server::SeatRequest request = Request(LEVEL_ONE, lobby);
  request.byName = true;
  request.name = name;
  return request;
}

// Directories of servers that share one store: the same object in memory (a server alone), a
// new client of one Redis key space each in Redis.
class Directories {
 public:
  explicit Directories(bool redis) : redis_(redis), prefix_(RedisProcess::FreshPrefix()) {}

  server::Matchmaker& Server(int which,
                             std::chrono::milliseconds listingTtl = std::chrono::seconds(30),
                             std::chrono::milliseconds ticketTtl = std::chrono::seconds(30)) {
    auto& slot = servers_[redis_ ? which : 0];
    if (slot) return *slot;
    if (!redis_) {
      slot = std::make_unique<server::LocalMatchmaker>();
      return *slot;
    }
    server::RedisSettings settings;
    settings.port = RedisProcess::Shared().Port();
    settings.prefix = prefix_;
    settings.address = "127.0.0.1:" + std::to_string(10000 + which);
    settings.webSocketAddress = "127.0.0.1:" + std::to_string(20000 + which);
    settings.listingTtl = listingTtl;
    settings.ticketTtl = ticketTtl;
    auto made = std::make_unique<server::RedisMatchmaker>(settings, metrics_);
    std::string error;
    EXPECT_TRUE(made->Connect(error)) << error;
    slot = std::move(made);
    return *slot;
  }

 private:
  bool redis_;
  std::string prefix_;
  server::Metrics metrics_;
  std::map<int, std::unique_ptr<server::Matchmaker>> servers_;
};

// A new session of this server with its first seat taken.
server::SessionId Create(server::Matchmaker& directory, const server::SeatRequest& request) {
  const server::SeatClaim claim = directory.Claim(request, false);
  EXPECT_EQ(claim.outcome, Outcome::CREATED);
  return claim.id;
}

// A server's turn of refreshing its sessions, as its loop and keeper take it.
void Keep(server::Matchmaker& directory, const std::vector<server::SessionListing>& own) {
  std::vector<server::SessionId> ids;
  for (const server::SessionListing& listing : own) ids.push_back(listing.id);
  for (server::SessionId lost : directory.Refresh(ids)) {
    for (const server::SessionListing& listing : own) {
      if (listing.id == lost) directory.Restore(listing);
    }
  }
}

void SetFlags(server::Matchmaker& directory, server::SessionId id, bool open, bool visible) {
  server::SessionListing listing;
  listing.id = id;
  listing.open = open;
  listing.visible = visible;
  directory.UpdateFlags(listing);
}

class Matchmaker : public testing::TestWithParam<bool> {
 protected:
  server::SessionId Create(const server::SeatRequest& request) { return ::Create(one, request); }
  void SetFlags(server::SessionId id, bool open, bool visible) {
    ::SetFlags(one, id, open, visible);
  }

  Directories directories{GetParam()};
  server::Matchmaker& one = directories.Server(1);
};

TEST_P(Matchmaker, JoinsOnlyAnOpenVisibleSessionOfTheLobbyWithEqualPropertiesAndASeat) {
  struct Case {
    const char* what;
    server::SeatRequest made;
    std::function<void(server::Matchmaker&, server::SessionId)> change;
    bool joined;
  };
  const auto nothing = [](server::Matchmaker&, server::SessionId) {};
  const std::vector<Case> cases = {
      {"as made", Request(LEVEL_ONE), nothing, true},
      {"full", Request(LEVEL_ONE),
       [](server::Matchmaker& d, server::SessionId) { d.Claim(Request(LEVEL_ONE), false); }, false},
      {"closed", Request(LEVEL_ONE),
       [](server::Matchmaker& d, server::SessionId id) { ::SetFlags(d, id, false, true); }, false},
      {"hidden", Request(LEVEL_ONE),
       [](server::Matchmaker& d, server::SessionId id) { ::SetFlags(d, id, true, false); }, false},
      {"opened again", Request(LEVEL_ONE),
       [](server::Matchmaker& d, server::SessionId id) {
         ::SetFlags(d, id, false, false);
         ::SetFlags(d, id, true, true);
       },
       true},
      {"another lobby", Request(LEVEL_ONE, "casual"), nothing, false},
      {"another level", Request({{"Level", 2}}), nothing, false},
      {"a level as text", Request({{"Level", "1"}}), nothing, false},
      {"more properties", Request({{"Level", 1}, {"Room", "4242"}}), nothing, false},
      {"fewer properties", Request({}), nothing, false},
  };
  for (const Case& c : cases) {
    Directories fresh(GetParam());
    server::Matchmaker& directory = fresh.Server(1);
    const server::SessionId id = ::Create(directory, c.made);
    c.change(directory, id);
    const server::SeatClaim claim = directory.Claim(JoinOnly(LEVEL_ONE), false);
    EXPECT_EQ(claim.outcome, c.joined ? Outcome::JOINED : Outcome::NONE) << c.what;
    if (c.joined) EXPECT_EQ(claim.id, id) << c.what;
  }
}

TEST_P(Matchmaker, TheOldestFittingSessionComesFirstAndAFreedSeatCountsAgain) {
  const server::SessionId first = Create(Request(LEVEL_ONE));
  EXPECT_EQ(one.Claim(Request(LEVEL_ONE), false).id, first);  // now full
  const server::SessionId second = Create(Request(LEVEL_ONE));
  const server::SessionId other = Create(Request({{"Level", 2}}));
  EXPECT_NE(first, second);

  // The first one's second seat frees: it is older, so it comes first again.
  one.Release(first);
  EXPECT_EQ(one.Claim(JoinOnly(LEVEL_ONE), false).id, first);
  EXPECT_EQ(one.Claim(JoinOnly(LEVEL_ONE), false).id, second);
  EXPECT_EQ(one.Claim(JoinOnly(LEVEL_ONE), false).outcome, Outcome::NONE);

  one.Withdraw(other);
  EXPECT_EQ(one.Claim(JoinOnly({{"Level", 2}}), false).outcome, Outcome::NONE);
}

TEST_P(Matchmaker, ANameFindsItsSessionInItsLobbyWhateverItsState) {
  const server::SessionId id = Create(Named("friends"));
  SetFlags(id, true, false);  // hidden from matching, not from its name
  const server::SeatClaim joined = one.Claim(Named("friends"), false);
  EXPECT_EQ(joined.outcome, Outcome::JOINED);
  EXPECT_EQ(joined.id, id);

  const server::SeatClaim third = one.Claim(Named("friends"), false);
  EXPECT_EQ(third.outcome, Outcome::FULL);
  EXPECT_EQ(third.name, "friends");
  one.Release(id);
  SetFlags(id, false, false);
  EXPECT_EQ(one.Claim(Named("friends"), false).outcome, Outcome::FULL) << "closed";

  server::SeatRequest elsewhere = Named("friends", "casual");
  elsewhere.mayCreate = false;
  EXPECT_EQ(one.Claim(elsewhere, false).outcome, Outcome::NONE);
  server::SeatRequest otherCase = Named("Friends");
  otherCase.mayCreate = false;
  EXPECT_EQ(one.Claim(otherCase, false).outcome, Outcome::NONE);
  one.Withdraw(id);
  server::SeatRequest gone = Named("friends");
  gone.mayCreate = false;
  EXPECT_EQ(one.Claim(gone, false).outcome, Outcome::NONE);
}

TEST_P(Matchmaker, CountsThePlayersWaitingInSessionsThatCarryTheProperties) {
  Create(Request(LEVEL_ONE));
  one.Claim(Request(LEVEL_ONE), false);  // full
  SetFlags(Create(Request(LEVEL_ONE)), false, true);
  SetFlags(Create(Request(LEVEL_ONE)), true, false);
  Create(Request(LEVEL_ONE));  // one waits
  server::SeatRequest four = Request({{"Level", 1}, {"Room", "4242"}});
  four.capacity = 4;
  Create(four);
  one.Claim(four, false);
  one.Claim(four, false);  // three wait
  Create(Request(LEVEL_ONE, "casual"));
  Create(Request({{"Level", 2}}));

  EXPECT_EQ(one.CountWaiting("ranked", LEVEL_ONE), 4u);
  EXPECT_EQ(one.CountWaiting("ranked", {{"Room", "4242"}}), 3u);
  EXPECT_EQ(one.CountWaiting("ranked", {}), 5u);  // every open seat's session
  EXPECT_EQ(one.CountWaiting("ranked", {{"Level", 3}}), 0u);
  EXPECT_EQ(one.CountWaiting("ranked", {{"Level", "1"}}), 0u);
  EXPECT_EQ(one.CountWaiting("casual", LEVEL_ONE), 1u);
}

INSTANTIATE_TEST_SUITE_P(Stores, Matchmaker, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Redis" : "Local"; });

server::SessionListing Listing(server::SessionId id, const server::SeatRequest& request,
                               std::uint32_t players) {
  server::SessionListing listing;
  listing.id = id;
  listing.name = request.name;
  listing.lobby = request.lobby;
  listing.properties = request.properties;
  listing.capacity = request.capacity;
  listing.players = players;
  return listing;
}

// Polls `done` for up to a minute: waits on what a busy machine delays, never on a clock.
bool Eventually(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

TEST(SharedMatchmaker, ASeatInAnotherServersSessionIsHeldForOneTicketThatOnlyItsOwnerTakes) {
  Directories shared(true);
  server::Matchmaker& a = shared.Server(1);
  server::Matchmaker& b = shared.Server(2);
  const server::SessionId id = a.Claim(Request(LEVEL_ONE), false).id;

  const server::SeatClaim held = b.Claim(Request(LEVEL_ONE), false);
  ASSERT_EQ(held.outcome, Outcome::ELSEWHERE);
  EXPECT_EQ(held.id, id);
  EXPECT_EQ(held.address, "127.0.0.1:10001");
  // A browser is sent to the owner's WebSocket door.
  Create(b, Request(LEVEL_ONE));
  EXPECT_EQ(a.Claim(Request(LEVEL_ONE), true).address, "127.0.0.1:20002");

  const std::string token = held.ticket.substr(held.ticket.find('.') + 1);
  for (const std::string& wrong :
       {std::string(), std::string("abc"), std::to_string(id) + ".", std::to_string(id),
        std::to_string(id) + "." + std::string(32, 'X'), std::to_string(id + 1000) + "." + token,
        "99999999999999999999999." + token, std::to_string(id) + "." + token + "0",
        "-" + std::to_string(id) + "." + token}) {
    EXPECT_FALSE(a.Redeem(wrong)) << wrong;
  }
  EXPECT_FALSE(b.Redeem(held.ticket)) << "not the owner";
  EXPECT_EQ(a.Redeem(held.ticket), id);
  EXPECT_FALSE(a.Redeem(held.ticket)) << "spent";
  // Every seat held counted: nobody waits.
  EXPECT_EQ(b.CountWaiting("ranked", LEVEL_ONE), 0u);
}

TEST(SharedMatchmaker, ASeatHeldForAPlayerWhoNeverComesIsFreeAgainOnceItsTicketRunsOut) {
  Directories shared(true);
  server::Matchmaker& a = shared.Server(1);
  // A ticket runs out as the server that claimed the seat set it.
  server::Matchmaker& b =
      shared.Server(2, std::chrono::seconds(30), std::chrono::milliseconds(200));
  const server::SeatRequest request = Request(LEVEL_ONE);
  const server::SessionId id = a.Claim(request, false).id;
  const server::SeatClaim held = b.Claim(request, false);
  ASSERT_EQ(held.outcome, Outcome::ELSEWHERE);
  EXPECT_EQ(b.Claim(JoinOnly(LEVEL_ONE), false).outcome, Outcome::NONE);
  // The owner's refresh gives the seat back once the ticket has run out, never before.
  EXPECT_TRUE(Eventually([&] {
    Keep(a, {Listing(id, request, 1)});
    return b.CountWaiting("ranked", LEVEL_ONE) == 1;
  }));
  EXPECT_FALSE(a.Redeem(held.ticket));
  EXPECT_EQ(b.Claim(JoinOnly(LEVEL_ONE), false).id, id);
}

TEST(SharedMatchmaker, AListingLivesOnlyWhileItsServerKeepsItAndComesBackWhenKept) {
  Directories shared(true);
  server::Matchmaker& a = shared.Server(1, std::chrono::milliseconds(200));
  server::Matchmaker& b = shared.Server(2);
  server::SeatRequest room = Named("4242");
  const server::SessionId id = Create(a, room);

  // Its server stops refreshing (it died): the session vanishes from matching and by name.
  room.mayCreate = false;
  EXPECT_TRUE(Eventually([&] {
    return b.CountWaiting("ranked", LEVEL_ONE) == 0 &&
           b.Claim(JoinOnly(LEVEL_ONE), false).outcome == Outcome::NONE &&
           b.Claim(room, false).outcome == Outcome::NONE;
  }));
  // A server that was only cut off from Redis lists its sessions again as it has them.
  EXPECT_TRUE(Eventually([&] {
    Keep(a, {Listing(id, Named("4242"), 1)});
    if (b.CountWaiting("ranked", LEVEL_ONE) != 1) return false;
    const server::SeatClaim back = b.Claim(room, false);
    return back.outcome == Outcome::ELSEWHERE && back.id == id;
  }));
}

// Servers on threads of their own race for the seats of one level and of one room.
TEST(SharedMatchmaker, RacingServersNeverSeatAPairTwiceNorAThirdPlayerInARoom) {
  Directories shared(true);
  constexpr int SERVERS = 6;
  constexpr int STARTS = 60;
  std::vector<server::Matchmaker*> servers;
  for (int i = 1; i <= SERVERS; ++i) servers.push_back(&shared.Server(i));
  std::mutex mutex;
  std::map<server::SessionId, int> seats;  // by session, every seat any claim took
  std::map<Outcome, int> roomOutcomes;
  // The room carries its number, as the game's rooms do: with the level alone it would be
  // listed among the level's sessions, and a start without a name could take its second seat.
  server::SeatRequest roomRequest = Named("7777");
  roomRequest.properties = {{"Level", 1}, {"Room", "7777"}};
  std::vector<std::thread> threads;
  for (server::Matchmaker* directory : servers) {
    threads.emplace_back([&, directory] {
      for (int i = 0; i < STARTS; ++i) {
        const server::SeatClaim match = directory->Claim(Request(LEVEL_ONE), false);
        const server::SeatClaim room = directory->Claim(roomRequest, false);
        std::lock_guard lock(mutex);
        if (match.outcome != Outcome::UNAVAILABLE) ++seats[match.id];
        ++roomOutcomes[room.outcome];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  int halfFull = 0;
  int players = 0;
  for (const auto& [id, taken] : seats) {
    EXPECT_LE(taken, 2) << "session " << id;
    halfFull += taken == 1 ? 1 : 0;
    players += taken;
  }
  EXPECT_EQ(players, SERVERS * STARTS);
  EXPECT_EQ(halfFull, 0) << "an even number of players leaves no one waiting";
  EXPECT_EQ(roomOutcomes[Outcome::CREATED], 1);
  EXPECT_EQ(roomOutcomes[Outcome::JOINED] + roomOutcomes[Outcome::ELSEWHERE], 1);
  EXPECT_EQ(roomOutcomes[Outcome::FULL], SERVERS * STARTS - 2);
}

}  // namespace
