// A match's final score is the last one the relay carried for that player in that session.
#include "server/games/match_ledger.h"

#include <gtest/gtest.h>

namespace {

using games::MatchLedger;
using Outcome = MatchLedger::Outcome;

TEST(MatchLedger, TakesTheLastCarriedScoreOnce) {
  MatchLedger ledger;
  ledger.Carried(7, "s1", 1, "REFRESHSCORE:1;40");
  ledger.Carried(7, "s1", 2, "REFRESHSCORE:1;55");
  ledger.Carried(7, "s1", 1, "REFRESHSCORE:2;93");
  // Other texts, and malformed scores, are not running scores.
  for (const char* text : {"GAMEFINISHED:93", "REFRESHSCORE:3;x", "REFRESHSCORE:-1;500",
                           "REFRESHSCORE:4", "REFRESHSCORE:4;500;1", "refreshscore:4;500"})
    ledger.Carried(7, "s1", 1, text);
  MatchLedger::Final final;
  EXPECT_EQ(ledger.Claim("s1", 1, 40, final), Outcome::OTHER_SCORE);  // not the last one
  EXPECT_EQ(ledger.Claim("s1", 1, 500, final), Outcome::OTHER_SCORE);
  EXPECT_EQ(ledger.Claim("s1", 3, 0, final), Outcome::NOT_CARRIED);
  EXPECT_EQ(ledger.Claim("s2", 1, 93, final), Outcome::NOT_CARRIED);
  ASSERT_EQ(ledger.Claim("s1", 1, 93, final), Outcome::CLAIMED);
  EXPECT_EQ(final.score, 93);
  EXPECT_EQ(final.opponent, 55);
  EXPECT_EQ(ledger.Claim("s1", 1, 93, final), Outcome::CLAIMED_BEFORE);
  // The opponent claims its own, and sees the first player's as its opponent's.
  ASSERT_EQ(ledger.Claim("s1", 2, 55, final), Outcome::CLAIMED);
  EXPECT_EQ(final.opponent, 93);
}

TEST(MatchLedger, ALaterSessionUnderTheSameNameStartsAfresh) {
  MatchLedger ledger;
  ledger.Carried(1, "room 123", 1, "REFRESHSCORE:1;40");
  MatchLedger::Final final;
  ASSERT_EQ(ledger.Claim("room 123", 1, 40, final), Outcome::CLAIMED);
  ledger.Carried(2, "room 123", 1, "REFRESHSCORE:1;70");
  EXPECT_EQ(ledger.Claim("room 123", 1, 40, final), Outcome::OTHER_SCORE);
  EXPECT_EQ(ledger.Claim("room 123", 1, 70, final), Outcome::CLAIMED);
  EXPECT_EQ(final.opponent, 0);
}

}  // namespace
