// A seat claim holds only as the games service signed it, and only until it expires.
#include "server/games/seat_ticket.h"

#include <gtest/gtest.h>

namespace {

using games::SeatTickets;

TEST(SeatTickets, HoldOnlyAsSignedAndUntilTheyExpire) {
  const SeatTickets tickets("the community's secret");
  const std::string ticket = tickets.Issue(42, 5000);
  // The expiry is exclusive: a ticket issued until 5000 holds at 4999 and is refused at 5000.
  EXPECT_EQ(tickets.Verify(ticket, 4999), 42);
  std::string otherPlayer = ticket;
  // The ticket starts "42.5000.": the player at 0, the expiry at 3, the signature from 8. Each
  // edit replaces one field with another of the same length and keeps the old signature.
  otherPlayer.replace(0, 2, "43");
  std::string later = ticket;
  later.replace(3, 4, "9000");
  std::string flipped = ticket;
  flipped.back() = flipped.back() == '0' ? '1' : '0';
  struct Case {
    const char* what;
    std::string ticket;
    std::int64_t now;
  };
  // Apart from the expired case, the clock stands at 0, so that a refusal can't come from the
  // expiry.
  for (const Case& c : std::vector<Case>{
           {"expired", ticket, 5000},
           {"another player's number", otherPlayer, 0},
           {"a later expiry", later, 0},
           {"a changed signature", flipped, 0},
           {"the signature cut short", ticket.substr(0, ticket.size() - 2), 0},
           {"signed with another secret", SeatTickets("another secret").Issue(42, 5000), 0},
           {"no signature", "42.5000", 0},
           {"a negative player", "-42.5000." + ticket.substr(8), 0},
           {"empty", "", 0},
           {"dots alone", "..", 0},
       })
    EXPECT_EQ(tickets.Verify(c.ticket, c.now), std::nullopt) << c.what;
}

}  // namespace
