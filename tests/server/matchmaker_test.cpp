// The directory's decisions in-process: which session a start without a name joins, which one a
// name finds, and how many players wait.
#include "server/matchmaker.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

const net::SessionProperties LEVEL_ONE = {{"Level", 1}};

server::SessionListing Waiting(server::SessionId id, const net::SessionProperties& properties,
                               std::uint32_t players = 1) {
  server::SessionListing listing;
  listing.id = id;
  listing.name = "session-" + std::to_string(id);
  listing.lobby = "ranked";
  listing.properties = properties;
  listing.capacity = 2;
  listing.players = players;
  return listing;
}

TEST(Matchmaker, JoinsOnlyAnOpenVisibleSessionOfTheLobbyWithEqualPropertiesAndASeat) {
  struct Case {
    const char* what;
    std::function<void(server::SessionListing&)> change;
    bool joined;
  };
  const std::vector<Case> cases = {
      {"as published", [](server::SessionListing&) {}, true},
      {"full", [](server::SessionListing& l) { l.players = l.capacity; }, false},
      {"closed", [](server::SessionListing& l) { l.open = false; }, false},
      {"hidden", [](server::SessionListing& l) { l.visible = false; }, false},
      {"another lobby", [](server::SessionListing& l) { l.lobby = "casual"; }, false},
      {"another level",
       [](server::SessionListing& l) {
         l.properties = {{"Level", 2}};
       },
       false},
      {"a level as text",
       [](server::SessionListing& l) {
         l.properties = {{"Level", "1"}};
       },
       false},
      {"more properties",
       [](server::SessionListing& l) { l.properties["Room"] = std::string("4242"); }, false},
      {"fewer properties", [](server::SessionListing& l) { l.properties.clear(); }, false},
  };
  for (const Case& c : cases) {
    server::LocalMatchmaker matchmaker;
    server::SessionListing listing = Waiting(7, LEVEL_ONE);
    c.change(listing);
    matchmaker.Publish(listing);
    const auto found = matchmaker.FindMatch("ranked", LEVEL_ONE);
    EXPECT_EQ(found.has_value(), c.joined) << c.what;
    if (c.joined && found) EXPECT_EQ(*found, 7u) << c.what;
  }
}

TEST(Matchmaker, TheOldestFittingSessionComesFirstAndAListingFollowsItsSession) {
  server::LocalMatchmaker matchmaker;
  matchmaker.Publish(Waiting(9, LEVEL_ONE));
  matchmaker.Publish(Waiting(4, LEVEL_ONE));
  matchmaker.Publish(Waiting(6, {{"Level", 2}}));
  EXPECT_EQ(matchmaker.FindMatch("ranked", LEVEL_ONE), 4u);

  // A second player fills session 4: it is published again and no longer taken.
  matchmaker.Publish(Waiting(4, LEVEL_ONE, 2));
  EXPECT_EQ(matchmaker.FindMatch("ranked", LEVEL_ONE), 9u);
  // Its seat frees again.
  matchmaker.Publish(Waiting(4, LEVEL_ONE, 1));
  EXPECT_EQ(matchmaker.FindMatch("ranked", LEVEL_ONE), 4u);

  matchmaker.Withdraw(4);
  matchmaker.Withdraw(9);
  EXPECT_FALSE(matchmaker.FindMatch("ranked", LEVEL_ONE));
  EXPECT_EQ(matchmaker.FindMatch("ranked", {{"Level", 2}}), 6u);
}

TEST(Matchmaker, ANameFindsItsSessionInItsLobbyWhateverItsState) {
  server::LocalMatchmaker matchmaker;
  server::SessionListing closed = Waiting(3, LEVEL_ONE, 2);
  closed.name = "friends";
  closed.open = false;
  closed.visible = false;
  matchmaker.Publish(closed);

  const auto found = matchmaker.FindNamed("ranked", "friends");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->id, 3u);
  EXPECT_FALSE(found->open);
  EXPECT_FALSE(found->HasSeat());
  EXPECT_FALSE(matchmaker.FindNamed("casual", "friends"));
  EXPECT_FALSE(matchmaker.FindNamed("ranked", "Friends"));
  matchmaker.Withdraw(3);
  EXPECT_FALSE(matchmaker.FindNamed("ranked", "friends"));
}

TEST(Matchmaker, CountsThePlayersWaitingInSessionsThatCarryTheProperties) {
  server::LocalMatchmaker matchmaker;
  server::SessionListing three = Waiting(1, {{"Level", 1}, {"Room", std::string("4242")}}, 3);
  three.capacity = 4;
  matchmaker.Publish(three);
  matchmaker.Publish(Waiting(2, LEVEL_ONE));
  matchmaker.Publish(Waiting(3, LEVEL_ONE, 2));  // full
  server::SessionListing closed = Waiting(4, LEVEL_ONE);
  closed.open = false;
  matchmaker.Publish(closed);
  server::SessionListing hidden = Waiting(5, LEVEL_ONE);
  hidden.visible = false;
  matchmaker.Publish(hidden);
  server::SessionListing elsewhere = Waiting(6, LEVEL_ONE);
  elsewhere.lobby = "casual";
  matchmaker.Publish(elsewhere);
  matchmaker.Publish(Waiting(7, {{"Level", 2}}));

  EXPECT_EQ(matchmaker.CountWaiting("ranked", LEVEL_ONE), 4u);  // sessions 1 and 2
  EXPECT_EQ(matchmaker.CountWaiting("ranked", {{"Room", std::string("4242")}}), 3u);
  EXPECT_EQ(matchmaker.CountWaiting("ranked", {}), 5u);  // every open seat's session
  EXPECT_EQ(matchmaker.CountWaiting("ranked", {{"Level", 3}}), 0u);
  EXPECT_EQ(matchmaker.CountWaiting("casual", LEVEL_ONE), 1u);
}

}  // namespace
