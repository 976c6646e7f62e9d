// A match's final score is the last one the relay carried for that seat in that session,
// claimed once by the seat's account; the ledger keeps it in the store, on every kind of store.
#include "server/games/match_ledger.h"

#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "tests/server/games/store_backends.h"

namespace {

using games::MatchLedger;
using games::SeatClaim;

class MatchLedgerTest : public ::testing::TestWithParam<BackendKind> {
 protected:
  void SetUp() override {
    backend_ = GetParam().make();
    store_ = backend_->Open();
    ada_ = store_->CreatePlayer("Ada", "hash of ada", 0).id;
    bob_ = store_->CreatePlayer("Bob", "hash of bob", 0).id;
    ledger_ = std::make_unique<MatchLedger>(*store_);
  }
  SeatClaim Claim(const std::string& session, std::int32_t seat, std::int64_t account,
                  std::int64_t score) {
    return ledger_->Claim(session, seat, account, score, final_);
  }

  std::unique_ptr<StoreBackend> backend_;
  std::unique_ptr<games::Store> store_;
  std::unique_ptr<MatchLedger> ledger_;
  std::int64_t ada_ = 0, bob_ = 0;
  MatchLedger::Final final_;
};

TEST_P(MatchLedgerTest, TakesTheLastCarriedScoreOnce) {
  ledger_->Carried("s1", 1, "REFRESHSCORE:1;40");
  ledger_->Carried("s1", 2, "REFRESHSCORE:1;55");
  ledger_->Carried("s1", 1, "REFRESHSCORE:2;93");
  // Other texts, and malformed scores, are not running scores.
  for (const char* text : {"GAMEFINISHED:93", "REFRESHSCORE:3;x", "REFRESHSCORE:-1;500",
                           "REFRESHSCORE:4", "REFRESHSCORE:4;500;1", "refreshscore:4;500"})
    ledger_->Carried("s1", 1, text);
  EXPECT_EQ(Claim("s1", 1, ada_, 40), SeatClaim::OTHER_SCORE);  // not the last one
  EXPECT_EQ(Claim("s1", 1, ada_, 500), SeatClaim::OTHER_SCORE);
  EXPECT_EQ(Claim("s1", 3, ada_, 0), SeatClaim::NOT_CARRIED);
  EXPECT_EQ(Claim("s2", 1, ada_, 93), SeatClaim::NOT_CARRIED);
  ASSERT_EQ(Claim("s1", 1, ada_, 93), SeatClaim::CLAIMED);
  EXPECT_EQ(final_.score, 93);
  EXPECT_EQ(final_.opponent, 55);
  EXPECT_EQ(Claim("s1", 1, ada_, 93), SeatClaim::CLAIMED_BEFORE);
  // A score carried after the claim changes nothing.
  ledger_->Carried("s1", 1, "REFRESHSCORE:3;120");
  EXPECT_EQ(Claim("s1", 1, ada_, 120), SeatClaim::CLAIMED_BEFORE);
  // The opponent claims its own, and sees the first player's as its opponent's.
  ASSERT_EQ(Claim("s1", 2, bob_, 55), SeatClaim::CLAIMED);
  EXPECT_EQ(final_.opponent, 93);
}

// A friend room's code names each session played in it; their ids tell them apart, so a
// later one under the same code leaves the earlier one's seats as they were.
TEST_P(MatchLedgerTest, EachSessionIdHasSeatsOfItsOwn) {
  ledger_->Seated("run-1", 1, ada_);
  ledger_->Carried("run-1", 1, "REFRESHSCORE:1;40");
  ledger_->Carried("run-1", 2, "REFRESHSCORE:1;35");
  ledger_->Seated("run-2", 2, ada_);
  ledger_->Carried("run-2", 2, "REFRESHSCORE:1;70");
  ASSERT_EQ(Claim("run-2", 2, ada_, 70), SeatClaim::CLAIMED);
  EXPECT_EQ(final_.opponent, 0);
  ASSERT_EQ(Claim("run-1", 1, ada_, 40), SeatClaim::CLAIMED);
  EXPECT_EQ(final_.opponent, 35);
  // Another run's session of the same number is another session.
  ledger_->Carried("other-1", 1, "REFRESHSCORE:1;80");
  EXPECT_EQ(Claim("other-1", 1, ada_, 80), SeatClaim::CLAIMED);
  EXPECT_EQ(Claim("run-1", 1, ada_, 80), SeatClaim::CLAIMED_BEFORE);
}

// The device posts its result as it sends its last running score: the result may reach the
// service before the relay has carried that score, and waits for it.
TEST_P(MatchLedgerTest, AClaimAheadOfItsLastScoreWaitsForIt) {
  ledger_->Carried("s", 1, "REFRESHSCORE:1;40");
  auto claim = std::async(std::launch::async, [&] {
    MatchLedger::Final final;
    return ledger_->Claim("s", 1, ada_, 93, final);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ledger_->Carried("s", 2, "REFRESHSCORE:1;20");
  ledger_->Carried("s", 1, "REFRESHSCORE:2;93");
  EXPECT_EQ(claim.get(), SeatClaim::CLAIMED);
}

// Each waiting claim holds a thread of the HTTP server: past the cap a claim that would wait is
// answered BUSY at once, one already carried is still taken, and a stop ends every wait.
TEST_P(MatchLedgerTest, ClaimsWaitTwoAtMostAndAStopEndsTheirWaits) {
  ledger_.reset();
  ledger_ = std::make_unique<MatchLedger>(*store_, games::ClaimWaits{std::chrono::minutes(10), 2});
  ledger_->Carried("known", 1, "REFRESHSCORE:1;40");
  auto waiting = [&](const std::string& session, std::int64_t score) {
    return std::async(std::launch::async, [this, session, score] {
      MatchLedger::Final final;
      return ledger_->Claim(session, 1, ada_, score, final);
    });
  };
  auto waitingCount = [&](std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ledger_->Waiting() != count && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return ledger_->Waiting() == count;
  };
  auto ahead = waiting("known", 93);  // a moment before the relay carries it
  auto nowhere = waiting("nowhere", 10);
  ASSERT_TRUE(waitingCount(2));
  EXPECT_EQ(Claim("elsewhere", 1, ada_, 10), SeatClaim::BUSY);
  EXPECT_EQ(Claim("known", 1, ada_, 41), SeatClaim::BUSY);
  ledger_->Carried("other", 1, "REFRESHSCORE:1;7");
  EXPECT_EQ(Claim("other", 1, bob_, 7), SeatClaim::CLAIMED);
  // The waiting claim takes its score once carried, and frees its place.
  ledger_->Carried("known", 1, "REFRESHSCORE:2;93");
  EXPECT_EQ(ahead.get(), SeatClaim::CLAIMED);
  auto later = waiting("later", 10);
  ASSERT_TRUE(waitingCount(2));
  ledger_->EndWaits();
  EXPECT_EQ(nowhere.get(), SeatClaim::BUSY);
  EXPECT_EQ(later.get(), SeatClaim::BUSY);
  EXPECT_EQ(ledger_->Waiting(), 0u);
  EXPECT_EQ(Claim("nowhere", 1, ada_, 10), SeatClaim::BUSY);
  EXPECT_EQ(Claim("known", 1, ada_, 93), SeatClaim::CLAIMED_BEFORE);
}

TEST_P(MatchLedgerTest, ASeatIsItsAccountsAndAnAccountHoldsOneSeat) {
  ledger_->Seated("s", 1, ada_);
  ledger_->Seated("s", 2, bob_);
  // A second account on a bound seat, and a second seat for a bound account, change nothing.
  ledger_->Seated("s", 1, bob_);
  ledger_->Seated("s", 3, ada_);
  ledger_->Carried("s", 1, "REFRESHSCORE:1;40");
  ledger_->Carried("s", 2, "REFRESHSCORE:1;30");
  ledger_->Carried("s", 3, "REFRESHSCORE:1;20");
  EXPECT_EQ(Claim("s", 1, bob_, 40), SeatClaim::NOT_YOUR_SEAT);
  EXPECT_EQ(Claim("s", 2, ada_, 30), SeatClaim::NOT_YOUR_SEAT);
  // A seat no account joined goes to the first that claims it, if it holds no other seat.
  EXPECT_EQ(Claim("s", 3, ada_, 20), SeatClaim::NOT_YOUR_SEAT);
  EXPECT_EQ(Claim("s", 1, ada_, 40), SeatClaim::CLAIMED);
  EXPECT_EQ(Claim("s", 2, bob_, 30), SeatClaim::CLAIMED);
}

TEST_P(MatchLedgerTest, ARestartedServerKeepsTheCheck) {
  ledger_->Seated("s", 1, ada_);
  ledger_->Carried("s", 1, "REFRESHSCORE:1;40");
  ledger_->Carried("s", 2, "REFRESHSCORE:1;60");
  ASSERT_EQ(Claim("s", 2, bob_, 60), SeatClaim::CLAIMED);
  // What the ledger heard is written when it goes, and read again by a new store.
  ledger_->Carried("s", 1, "REFRESHSCORE:2;90");
  ledger_.reset();
  store_ = backend_->Open();
  ledger_ = std::make_unique<MatchLedger>(*store_);
  EXPECT_EQ(Claim("s", 1, bob_, 90), SeatClaim::NOT_YOUR_SEAT);
  EXPECT_EQ(Claim("s", 1, ada_, 40), SeatClaim::OTHER_SCORE);
  EXPECT_EQ(Claim("s", 2, bob_, 60), SeatClaim::CLAIMED_BEFORE);
  ASSERT_EQ(Claim("s", 1, ada_, 90), SeatClaim::CLAIMED);
  EXPECT_EQ(final_.opponent, 60);
}

INSTANTIATE_TEST_SUITE_P(Stores, MatchLedgerTest,
                         ::testing::Values(BackendKind{"Sqlite", MakeSqliteBackend},
                                           BackendKind{"Postgres", MakePostgresBackend}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
