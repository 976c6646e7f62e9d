// The games service's store, the same tests on every kind of store it runs on.
#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "server/games/periods.h"
#include "server/games/registration.h"
#include "server/games/schema.h"
#include "tests/server/games/store_backends.h"

namespace {

using games::Board;
using games::Span;

constexpr std::int64_t DAY_MS = 86'400'000;
// A Wednesday noon (day 20810 since 1970; its week's Monday is day 20808).
constexpr std::int64_t WEDNESDAY = 20810 * DAY_MS + DAY_MS / 2;

// A database as the schema's version `last` left it: the migrations up to it, each with its
// version noted, as the store applies them.
void MigrateUpTo(games::SqlConnection& c, int last) {
  c.Script("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
  for (const games::Migration& migration : games::MIGRATIONS) {
    if (migration.version > last) break;
    c.Begin();
    c.Script(games::MigrationText(migration, c));
    c.Run("INSERT INTO schema_version (version) VALUES ($1)", {std::int64_t{migration.version}});
    c.Commit();
  }
}

class StoreTest : public ::testing::TestWithParam<BackendKind> {
 protected:
  void SetUp() override {
    backend_ = GetParam().make();
    store_ = backend_->Open();
  }

  std::int64_t Player(const std::string& name) {
    return store_->CreatePlayer(name, "hash of " + name + std::to_string(++made_), WEDNESDAY).id;
  }
  // Deals a round of `level` to the player and scores it at `atMs`.
  std::optional<games::Scored> Play(std::int64_t player, std::int64_t score, int level = 0,
                                    std::int64_t atMs = WEDNESDAY) {
    const std::int64_t round = store_->CreateRound(player, level, "[]", 60, atMs - 60'000);
    return store_->ScoreRound(games::CheckedRound{round, player, level, score, "{}", atMs});
  }
  std::vector<std::pair<std::string, std::int64_t>> Top(Span span = Span::ALL,
                                                        std::int64_t nowMs = WEDNESDAY) {
    std::vector<std::pair<std::string, std::int64_t>> rows;
    for (const games::BoardRow& row :
         store_->ReadBoard(Board::HIGH_SCORE, 0, span, nowMs, std::nullopt, 10).top)
      rows.emplace_back(row.name, row.value);
    return rows;
  }

  std::unique_ptr<StoreBackend> backend_;
  std::unique_ptr<games::Store> store_;
  int made_ = 0;
};

TEST_P(StoreTest, NamesAreUniqueWithASuffix) {
  EXPECT_EQ(store_->CreatePlayer("Ada", "h1", 0).name, "Ada");
  EXPECT_EQ(store_->CreatePlayer("ada", "h2", 0).name, "ada 2");
  EXPECT_EQ(store_->CreatePlayer("Ada", "h3", 0).name, "Ada 3");
  // A long name is cut to leave room for its suffix, between characters.
  EXPECT_EQ(store_->CreatePlayer("Ééééééééééééééééééé", "h4", 0).name, "Ééééééééééééééééééé");
  EXPECT_EQ(store_->CreatePlayer("Ééééééééééééééééééé", "h5", 0).name, "Éééééééééééééééééé 2");
  const std::optional<games::Player> found = store_->PlayerByTokenHash("h2");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->name, "ada 2");
  EXPECT_FALSE(store_->PlayerByTokenHash("h9"));
}

TEST_P(StoreTest, APlayerRenamesAndLinksASecondDevice) {
  const std::int64_t ada = store_->CreatePlayer("Ada", "h1", 0).id;
  store_->CreatePlayer("Bob", "h2", 0);
  EXPECT_EQ(store_->Rename(ada, "Bob").name, "Bob 2");
  EXPECT_EQ(store_->Rename(ada, "ADA").name, "ADA");  // her own name again, in capitals
  store_->CreateLinkCode(ada, "code1", 1000);
  store_->CreateLinkCode(ada, "code2", 1000);  // the newer code replaces the older
  EXPECT_FALSE(store_->ClaimLinkCode("code1", "device", 10));
  EXPECT_FALSE(store_->ClaimLinkCode("code2", "device", 1000));  // expired
  store_->CreateLinkCode(ada, "code3", 1000);
  const std::optional<games::Player> claimed = store_->ClaimLinkCode("code3", "device", 10);
  ASSERT_TRUE(claimed);
  EXPECT_EQ(claimed->id, ada);
  EXPECT_FALSE(store_->ClaimLinkCode("code3", "other", 10));  // used up
  EXPECT_EQ(store_->PlayerByTokenHash("device")->name, "ADA");
  EXPECT_EQ(store_->PlayerByTokenHash("h1")->name, "ADA");
  EXPECT_FALSE(store_->PlayerByTokenHash("other"));
}

TEST_P(StoreTest, ARoundIsScoredOnce) {
  const std::int64_t ada = Player("Ada");
  const std::int64_t round = store_->CreateRound(ada, 1, "[[3,-1,4,-9,7]]", 60, 1000);
  const std::optional<games::DealtRound> dealt = store_->Round(round);
  ASSERT_TRUE(dealt);
  EXPECT_EQ(dealt->games, "[[3,-1,4,-9,7]]");
  EXPECT_EQ(dealt->dealtAtMs, 1000);
  EXPECT_FALSE(dealt->scored);
  const games::CheckedRound result{round, ada, 1, 500, "{}", WEDNESDAY};
  const std::optional<games::Scored> first = store_->ScoreRound(result);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->best, 500);
  EXPECT_EQ(first->granted, std::vector<std::string>{"achievement_students_first_score"});
  EXPECT_FALSE(store_->ScoreRound(games::CheckedRound{round, ada, 1, 900, "{}", WEDNESDAY}));
  EXPECT_TRUE(store_->Round(round)->scored);
  EXPECT_EQ(store_->ReadBoard(Board::HIGH_SCORE, 1, Span::ALL, WEDNESDAY, ada, 10).me->value, 500);
  // Another player's round is not scored for this one.
  const std::int64_t bob = Player("Bob");
  const std::int64_t bobs = store_->CreateRound(bob, 1, "[]", 60, 1000);
  EXPECT_FALSE(store_->ScoreRound(games::CheckedRound{bobs, ada, 1, 900, "{}", WEDNESDAY}));
}

TEST_P(StoreTest, HighScoreBoardKeepsTheBestInOrderWithSharedRanks) {
  const std::int64_t ada = Player("Ada"), bob = Player("Bob"), cy = Player("Cy"), di = Player("Di");
  Play(ada, 300);
  Play(bob, 500);
  Play(cy, 300);
  Play(ada, 200);  // lower than Ada's best: changes nothing
  Play(di, 100);
  EXPECT_EQ(Top(), (std::vector<std::pair<std::string, std::int64_t>>{
                       {"Bob", 500}, {"Cy", 300}, {"Ada", 300}, {"Di", 100}}));
  const games::BoardPage page =
      store_->ReadBoard(Board::HIGH_SCORE, 0, Span::ALL, WEDNESDAY, ada, 10);
  EXPECT_EQ(page.top[1].rank, 2);
  EXPECT_EQ(page.top[2].rank, 2);
  EXPECT_EQ(page.top[3].rank, 4);
  ASSERT_TRUE(page.me);
  EXPECT_EQ(page.me->rank, 2);
  ASSERT_EQ(page.around.size(), 3u);
  EXPECT_EQ(page.around[0].name, "Cy");
  EXPECT_EQ(page.around[1].name, "Ada");
  EXPECT_EQ(page.around[2].name, "Di");
  EXPECT_EQ(page.around[2].rank, 4);
  // A player without a row: no "me"; a score of 0 makes no row.
  const std::int64_t eve = Player("Eve");
  Play(eve, 0);
  EXPECT_FALSE(store_->ReadBoard(Board::HIGH_SCORE, 0, Span::ALL, WEDNESDAY, eve, 10).me);
  // Other levels and boards are apart.
  EXPECT_TRUE(store_->ReadBoard(Board::HIGH_SCORE, 1, Span::ALL, WEDNESDAY, ada, 10).top.empty());
  EXPECT_TRUE(
      store_->ReadBoard(Board::TOTAL_MATCHES, 0, Span::ALL, WEDNESDAY, ada, 10).top.empty());
}

TEST_P(StoreTest, RanksHoldAcrossManyPlayersAndBuckets) {
  // Values across several coarse buckets of the rank count, ties included.
  std::vector<std::int64_t> players;
  for (int i = 0; i < 60; ++i) {
    players.push_back(Player("P" + std::to_string(i)));
    Play(players.back(), 1 + (i % 20) * 1500);
  }
  auto rankOf = [](std::int64_t value) {
    std::int64_t above = 0;
    for (int j = 0; j < 60; ++j) above += 1 + (j % 20) * 1500 > value ? 1 : 0;
    return above + 1;
  };
  for (int i = 0; i < 60; ++i) {
    const games::BoardPage page =
        store_->ReadBoard(Board::HIGH_SCORE, 0, Span::ALL, WEDNESDAY, players[i], 10);
    ASSERT_TRUE(page.me);
    EXPECT_EQ(page.me->rank, rankOf(1 + (i % 20) * 1500)) << i;
    // The neighbours, at the player's value or the next one each way, rank by theirs.
    for (const games::BoardRow& row : page.around) EXPECT_EQ(row.rank, rankOf(row.value)) << i;
  }
  // Improving moves a player up and leaves no trace at the old value.
  Play(players[0], 40000);
  EXPECT_EQ(store_->ReadBoard(Board::HIGH_SCORE, 0, Span::ALL, WEDNESDAY, players[0], 10).me->rank,
            1);
  EXPECT_EQ(store_->ReadBoard(Board::HIGH_SCORE, 0, Span::ALL, WEDNESDAY, players[20], 10).me->rank,
            59);
}

// Bests raised within a coarse bucket of the rank count and across one, onto a tie and off
// it, beside results that change nothing: after each, every player's rank and neighbours on
// every span equal those counted from the bests themselves.
TEST_P(StoreTest, RaisedBestsKeepEveryRankExact) {
  std::vector<std::int64_t> players;
  for (const char* name : {"Ada", "Bob", "Cy", "Di", "Eve"}) players.push_back(Player(name));
  std::map<std::int64_t, std::int64_t> best;
  const std::vector<std::pair<std::size_t, std::int64_t>> results{
      {0, 700}, {1, 700},  {2, 100},  {3, 5000}, {2, 300},  {2, 300}, {1, 600}, {0, 1200},
      {4, 1},   {3, 5001}, {4, 5000}, {1, 1024}, {4, 5001}, {2, 511}, {2, 512}};
  for (const auto& [who, score] : results) {
    const std::int64_t player = players[who];
    const std::optional<games::Scored> scored = Play(player, score);
    ASSERT_TRUE(scored);
    best[player] = std::max(best[player], score);
    EXPECT_EQ(scored->best, best[player]);
    auto rankOf = [&](std::int64_t value) {
      std::int64_t above = 0;
      for (const auto& [other, theirs] : best) above += theirs > value ? 1 : 0;
      return above + 1;
    };
    for (Span span : {Span::ALL, Span::WEEK, Span::DAY})
      for (const auto& [other, theirs] : best) {
        const games::BoardPage page =
            store_->ReadBoard(Board::HIGH_SCORE, 0, span, WEDNESDAY, other, 10);
        ASSERT_TRUE(page.me);
        EXPECT_EQ(page.me->value, theirs);
        EXPECT_EQ(page.me->rank, rankOf(theirs)) << "after " << who << " scored " << score;
        for (const games::BoardRow& row : page.around)
          EXPECT_EQ(row.rank, rankOf(row.value)) << "after " << who << " scored " << score;
        ASSERT_EQ(page.top.size(), best.size());
        for (const games::BoardRow& row : page.top) EXPECT_EQ(row.rank, rankOf(row.value));
      }
  }
}

TEST_P(StoreTest, SpansCountOnlyTheirDayOrWeek) {
  const std::int64_t ada = Player("Ada"), bob = Player("Bob");
  Play(ada, 900, 0, WEDNESDAY - 2 * DAY_MS);  // Monday of the same week
  Play(bob, 400, 0, WEDNESDAY);
  Play(ada, 100, 0, WEDNESDAY - 7 * DAY_MS);  // the week before
  using Rows = std::vector<std::pair<std::string, std::int64_t>>;
  EXPECT_EQ(Top(Span::ALL), (Rows{{"Ada", 900}, {"Bob", 400}}));
  EXPECT_EQ(Top(Span::WEEK), (Rows{{"Ada", 900}, {"Bob", 400}}));
  EXPECT_EQ(Top(Span::DAY), (Rows{{"Bob", 400}}));
  EXPECT_EQ(Top(Span::WEEK, WEDNESDAY - 7 * DAY_MS), (Rows{{"Ada", 100}}));
  EXPECT_EQ(Top(Span::DAY, WEDNESDAY + DAY_MS), Rows{});
  EXPECT_EQ(games::PeriodKey(Span::WEEK, WEDNESDAY), "w20808");
  EXPECT_EQ(games::PeriodKey(Span::WEEK, WEDNESDAY + 5 * DAY_MS), "w20815");
}

TEST_P(StoreTest, MatchesCountAndRankByTheRunningAverage) {
  const std::int64_t ada = Player("Ada");
  const games::MatchRecorded first =
      store_->RecordMatch(games::CheckedMatch{ada, 2, 100, false, WEDNESDAY});
  EXPECT_EQ(first.totalBefore, 0);
  EXPECT_EQ(first.totalAfter, 1);
  EXPECT_EQ(first.rankingAfter, 100);  // a first match's ranking is its score
  EXPECT_EQ(first.granted, (std::vector<std::string>{"achievement_genius_contender",
                                                     "achievement_genius_awakens"}));
  const games::MatchRecorded second =
      store_->RecordMatch(games::CheckedMatch{ada, 2, 60, true, WEDNESDAY});
  EXPECT_EQ(second.totalBefore, 1);
  EXPECT_EQ(second.rankingBefore, 100);
  EXPECT_EQ(second.rankingAfter, 80);  // (60 + 100 × 1) / 2
  EXPECT_EQ(second.granted, std::vector<std::string>{"achievement_genius_grandmaster"});
  const games::MatchRecorded third =
      store_->RecordMatch(games::CheckedMatch{ada, 2, 5, false, WEDNESDAY});
  EXPECT_EQ(third.rankingAfter, 55);  // (5 + 80 × 2) / 3
  EXPECT_EQ(store_->ReadBoard(Board::TOTAL_MATCHES, 2, Span::WEEK, WEDNESDAY, ada, 10).me->value,
            3);
  EXPECT_EQ(store_->ReadBoard(Board::HIGH_SCORE, 2, Span::ALL, WEDNESDAY, ada, 10).me->value, 100);
}

TEST_P(StoreTest, AchievementsAreGrantedOnce) {
  const std::int64_t ada = Player("Ada");
  EXPECT_EQ(Play(ada, 10)->granted, std::vector<std::string>{"achievement_babys_first_points"});
  EXPECT_TRUE(Play(ada, 20)->granted.empty());
  std::vector<std::string> ids;
  for (const games::Unlocked& unlocked : store_->Achievements(ada)) ids.push_back(unlocked.id);
  EXPECT_EQ(ids,
            (std::vector<std::string>{"achievement_babys_first_points", "achievement_welcome"}));
}

TEST_P(StoreTest, ConcurrentPostingsLoseNothing) {
  const std::int64_t ada = Player("Ada");
  constexpr int THREADS = 4, ROUNDS = 25;
  std::vector<std::int64_t> rounds;
  for (int i = 0; i < THREADS * ROUNDS; ++i)
    rounds.push_back(store_->CreateRound(ada, 0, "[]", 60, 0));
  std::vector<std::thread> threads;
  std::atomic<int> stored{0};
  for (int t = 0; t < THREADS; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < ROUNDS; ++i) {
        const std::int64_t score = 1 + t * ROUNDS + i;
        // Every round is posted twice at once: one of the two is stored.
        for (int twice = 0; twice < 2; ++twice)
          if (store_->ScoreRound(
                  games::CheckedRound{rounds[static_cast<std::size_t>(t * ROUNDS + i)], ada, 0,
                                      score, "{}", WEDNESDAY}))
            ++stored;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(stored.load(), THREADS * ROUNDS);
  EXPECT_EQ(store_->ReadBoard(Board::HIGH_SCORE, 0, Span::ALL, WEDNESDAY, ada, 10).me->value,
            THREADS * ROUNDS);
}

// Many players' results at once, as a busy server gets them: each is there for a second server
// as soon as it is answered, and every span's board ends in exact order and ranks.
TEST_P(StoreTest, ResultsPostedAtOnceAreStoredWhenAnswered) {
  constexpr int PLAYERS = 8, ROUNDS = 12;
  std::vector<std::int64_t> players;
  for (int p = 0; p < PLAYERS; ++p) players.push_back(Player("P" + std::to_string(p)));
  const std::unique_ptr<games::Store> other = backend_->Open();
  std::atomic<int> missing{0};
  std::vector<std::thread> threads;
  for (int p = 0; p < PLAYERS; ++p)
    threads.emplace_back([&, p] {
      const std::int64_t player = players[static_cast<std::size_t>(p)];
      for (int i = 1; i <= ROUNDS; ++i) {
        const std::int64_t round = store_->CreateRound(player, 0, "[]", 60, WEDNESDAY - 60'000);
        // Each result is the player's new best.
        if (!store_->ScoreRound(
                games::CheckedRound{round, player, 0, 100 * p + i, "{}", WEDNESDAY}))
          ++missing;
        const std::optional<games::DealtRound> seen = other->Round(round);
        if (!seen || !seen->scored) ++missing;
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(missing.load(), 0);
  for (Span span : {Span::ALL, Span::WEEK, Span::DAY})
    for (int p = 0; p < PLAYERS; ++p) {
      const games::BoardPage page = other->ReadBoard(Board::HIGH_SCORE, 0, span, WEDNESDAY,
                                                     players[static_cast<std::size_t>(p)], 10);
      ASSERT_TRUE(page.me);
      EXPECT_EQ(page.me->rank, PLAYERS - p);
      EXPECT_EQ(page.me->value, 100 * p + ROUNDS);
      EXPECT_EQ(page.top.size(), static_cast<std::size_t>(PLAYERS));
    }
}

TEST_P(StoreTest, ReopeningKeepsEverythingAndTheSchema) {
  const std::int64_t ada = Player("Ada");
  Play(ada, 700);
  EXPECT_EQ(store_->SchemaVersion(), games::MIGRATIONS.back().version);
  store_.reset();
  store_ = backend_->Open();
  EXPECT_EQ(store_->SchemaVersion(), games::MIGRATIONS.back().version);
  EXPECT_EQ(Top(), (std::vector<std::pair<std::string, std::int64_t>>{{"Ada", 700}}));
  EXPECT_EQ(store_->CreatePlayer("Ada", "other", 0).name, "Ada 2");
}

// A database as a server of schema 4 left it, rows of every kind it held, opened by this one:
// the later migrations keep every row, the boards rank as before, and the match ledger's seats
// are found by the session's id that schema 4 kept beside the name.
TEST_P(StoreTest, AVersion4DatabaseKeepsItsRowsThroughTheLaterMigrations) {
  std::unique_ptr<StoreBackend> older = GetParam().make();
  const std::vector<std::pair<std::string, std::int64_t>> highs{
      {"Ada", 9000}, {"Bob", 5000}, {"Cy", 5000}, {"Di", 700}, {"Eve", 100}};
  std::map<std::string, std::int64_t> ids;
  std::int64_t round = 0;
  older->Pool()->With([&](games::SqlConnection& c) {
    MigrateUpTo(c, 4);
    std::map<std::int64_t, std::int64_t> atValue;
    for (const auto& [name, value] : highs) {
      std::string key = name;
      key[0] = static_cast<char>(key[0] - 'A' + 'a');
      c.Run("INSERT INTO players (name, name_key, token_hash, created_at) VALUES ($1, $2, $3, $4)",
            {name, key, "hash of " + name, WEDNESDAY});
      ids[name] = c.Run("SELECT id FROM players WHERE name_key = $1", {key}).Int(0, 0);
      c.Run(
          "INSERT INTO board_values (board, level, period, player_id, value, entries) VALUES (0, "
          "0, 'all', $1, $2, 1)",
          {ids[name], value});
      ++atValue[value];
    }
    // Schema 4 counted each value, and each 4096 values together.
    std::map<std::int64_t, std::int64_t> coarse;
    for (const auto& [value, players] : atValue) {
      c.Run(
          "INSERT INTO board_counts (board, level, period, tier, bucket, players) VALUES (0, 0, "
          "'all', 1, $1, $2)",
          {value, players});
      coarse[value >> 12] += players;
    }
    for (const auto& [bucket, players] : coarse)
      c.Run(
          "INSERT INTO board_counts (board, level, period, tier, bucket, players) VALUES (0, 0, "
          "'all', 0, $1, $2)",
          {bucket, players});
    c.Run(
        "INSERT INTO rounds (player_id, level, games, duration_s, dealt_at, scored_at, score, "
        "answers) VALUES ($1, 0, '[[1,-1,1,-9,2]]', 60, $2, $3, 9000, '{}')",
        {ids["Ada"], WEDNESDAY - 60'000, WEDNESDAY});
    round = c.Run("SELECT id FROM rounds WHERE player_id = $1", {ids["Ada"]}).Int(0, 0);
    c.Run("INSERT INTO achievements (player_id, achievement, unlocked_at) VALUES ($1, $2, $3)",
          {ids["Ada"], std::string("achievement_baby_first_score"), WEDNESDAY});
    c.Run("INSERT INTO device_tokens (token_hash, player_id, created_at) VALUES ($1, $2, $3)",
          {std::string("hash of Ada's phone"), ids["Ada"], WEDNESDAY});
    c.Run("INSERT INTO service_settings (name, value) VALUES ('seat_ticket_secret', 'kept')");
    // A match in room 7788 whose id on the relay was run-5: Bob has claimed, Ada not yet.
    c.Run(
        "INSERT INTO match_seats (session, seat, relay, score, player_id, claimed, updated_at) "
        "VALUES ('7788', 1, 'run-5', 400, $1, 0, $2), ('7788', 2, 'run-5', 300, $3, 1, $2)",
        {ids["Ada"], WEDNESDAY, ids["Bob"]});
  });

  store_ = older->Open();
  EXPECT_EQ(store_->SchemaVersion(), games::MIGRATIONS.back().version);
  for (const std::string& hash : {"hash of Ada", "hash of Ada's phone"}) {
    const std::optional<games::Player> ada = store_->PlayerByTokenHash(hash);
    ASSERT_TRUE(ada) << hash;
    EXPECT_EQ(ada->id, ids["Ada"]);
    EXPECT_EQ(ada->name, "Ada");
  }
  // Equal values may come in either order: the ranks below say where each stands.
  std::vector<std::pair<std::string, std::int64_t>> top = Top(), expected = highs;
  std::sort(top.begin(), top.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(top, expected);
  const std::map<std::string, std::int64_t> ranks{
      {"Ada", 1}, {"Bob", 2}, {"Cy", 2}, {"Di", 4}, {"Eve", 5}};
  for (const auto& [name, rank] : ranks) {
    const games::BoardPage page =
        store_->ReadBoard(Board::HIGH_SCORE, 0, Span::ALL, WEDNESDAY, ids[name], 10);
    ASSERT_TRUE(page.me) << name;
    EXPECT_EQ(page.me->rank, rank) << name;
  }
  // The recounted board goes on counting.
  Play(ids["Eve"], 6000);
  EXPECT_EQ(store_->ReadBoard(Board::HIGH_SCORE, 0, Span::ALL, WEDNESDAY, ids["Bob"], 10).me->rank,
            3);
  EXPECT_EQ(store_->ReadBoard(Board::HIGH_SCORE, 0, Span::ALL, WEDNESDAY, ids["Di"], 10).me->rank,
            5);
  const std::optional<games::DealtRound> dealt = store_->Round(round);
  ASSERT_TRUE(dealt);
  EXPECT_TRUE(dealt->scored);
  EXPECT_EQ(dealt->player, ids["Ada"]);
  const std::vector<games::Unlocked> unlocked = store_->Achievements(ids["Ada"]);
  ASSERT_EQ(unlocked.size(), 1u);
  EXPECT_EQ(unlocked[0].id, "achievement_baby_first_score");
  EXPECT_EQ(store_->Setting("seat_ticket_secret", "fresh"), "kept");
  // The seats now go by the session's id; the room's code finds nothing.
  EXPECT_EQ(store_->ClaimSeat("7788", 1, ids["Ada"], 400).outcome, games::SeatClaim::NOT_CARRIED);
  const games::SeatClaimed claimed = store_->ClaimSeat("run-5", 1, ids["Ada"], 400);
  EXPECT_EQ(claimed.outcome, games::SeatClaim::CLAIMED);
  EXPECT_EQ(claimed.opponent, 300);
  EXPECT_EQ(store_->ClaimSeat("run-5", 2, ids["Bob"], 300).outcome,
            games::SeatClaim::CLAIMED_BEFORE);
}

// A database as the schema's fifth version left it, with players on a board and their counts:
// the migrations after it keep every row, and the board answers and takes results as before.
TEST_P(StoreTest, BoardsOfTheFifthSchemaAreKeptByTheLaterOnes) {
  const std::unique_ptr<StoreBackend> older = GetParam().make();
  older->Pool()->With([](games::SqlConnection& c) {
    MigrateUpTo(c, 5);
    const std::string week = games::PeriodKey(Span::WEEK, WEDNESDAY);
    c.Begin();
    // Ada 700 (this week too), Bob and Cy 500 of all time; their counts in both tiers.
    for (const auto& [id, name, best] :
         {std::tuple<std::int64_t, std::string, std::int64_t>{1, "Ada", 700},
          {2, "Bob", 500},
          {3, "Cy", 500}}) {
      c.Run(
          "INSERT INTO players (id, name, name_key, token_hash, created_at) VALUES ($1, $2, $3, "
          "$4, 0)",
          {id, name, name + " key", name + " hash"});
      c.Run(
          "INSERT INTO board_values (board, level, period, player_id, value, entries) VALUES (0, "
          "0, 'all', $1, $2, 1)",
          {id, best});
    }
    c.Run(
        "INSERT INTO board_values (board, level, period, player_id, value, entries) VALUES (0, 0, "
        "$1, 1, 700, 1)",
        {week});
    c.Run(
        "INSERT INTO board_counts (board, level, period, tier, bucket, players) VALUES (0, 0, "
        "'all', 0, 0, 2), (0, 0, 'all', 0, 1, 1), (0, 0, 'all', 1, 700, 1), (0, 0, 'all', 1, 500, "
        "2), (0, 0, $1, 0, 1, 1), "
        "(0, 0, $1, 1, 700, 1)",
        {week});
    c.Run(
        "INSERT INTO achievements (player_id, achievement, unlocked_at) VALUES (1, "
        "'achievement_welcome', 5)");
    c.Commit();
  });
  const std::unique_ptr<games::Store> store = older->Open();
  EXPECT_EQ(store->SchemaVersion(), games::MIGRATIONS.back().version);
  auto board = [&](std::int64_t player, Span span = Span::ALL) {
    std::vector<std::tuple<std::int64_t, std::string, std::int64_t>> rows;
    const games::BoardPage page =
        store->ReadBoard(Board::HIGH_SCORE, 0, span, WEDNESDAY, player, 10);
    for (const games::BoardRow& row : page.top) rows.emplace_back(row.rank, row.name, row.value);
    rows.emplace_back(page.me ? page.me->rank : 0, page.me ? page.me->name : "", 0);
    return rows;
  };
  using Rows = std::vector<std::tuple<std::int64_t, std::string, std::int64_t>>;
  EXPECT_EQ(board(2), (Rows{{1, "Ada", 700}, {2, "Cy", 500}, {2, "Bob", 500}, {2, "Bob", 0}}));
  EXPECT_EQ(board(1, Span::WEEK), (Rows{{1, "Ada", 700}, {1, "Ada", 0}}));
  ASSERT_EQ(store->Achievements(1).size(), 1u);
  // Cy's new best moves Cy up and Bob down, through the migrated rows and counts.
  const std::int64_t round = store->CreateRound(3, 0, "[]", 60, WEDNESDAY - 60'000);
  ASSERT_TRUE(store->ScoreRound(games::CheckedRound{round, 3, 0, 900, "{}", WEDNESDAY}));
  EXPECT_EQ(board(2), (Rows{{1, "Cy", 900}, {2, "Ada", 700}, {3, "Bob", 500}, {3, "Bob", 0}}));
  EXPECT_EQ(board(3, Span::WEEK), (Rows{{1, "Cy", 900}, {2, "Ada", 700}, {1, "Cy", 0}}));
}

// Rounds of the seventh schema, scored or not, daily or not: each keeps its result (or its want
// of one) through the later migrations, and is scored once from then on.
TEST_P(StoreTest, RoundsOfTheSeventhSchemaKeepTheirResults) {
  const std::unique_ptr<StoreBackend> older = GetParam().make();
  std::map<std::string, std::int64_t> rounds;
  older->Pool()->With([&](games::SqlConnection& c) {
    MigrateUpTo(c, 7);
    c.Begin();
    c.Run(
        "INSERT INTO players (id, name, name_key, token_hash, created_at) VALUES (1, 'Ada', "
        "'ada', 'ada hash', 0)");
    // A scored practice round, yesterday's scored daily, today's daily dealt and not played.
    for (const auto& [name, scoredAt, score, answers, day] :
         {std::tuple<std::string, games::SqlValue, games::SqlValue, games::SqlValue, std::int64_t>{
              "practice", WEDNESDAY, std::int64_t{640}, std::string("{\"answers\":[1]}"), -1},
          {"yesterday", WEDNESDAY - DAY_MS, std::int64_t{310}, std::string("{\"answers\":[2]}"),
           20809},
          {"today", nullptr, nullptr, nullptr, 20810}}) {
      rounds[name] =
          c.Run(
               "INSERT INTO rounds (player_id, level, games, duration_s, dealt_at, scored_at, "
               "score, answers) VALUES (1, 2, '[[1,-1,1,-9,2]]', 90, 0, $1, $2, $3) RETURNING id",
               {scoredAt, score, answers})
              .Int(0, 0);
      if (day >= 0)
        c.Run("INSERT INTO daily_rounds (player_id, day, level, round_id) VALUES (1, $1, 2, $2)",
              {day, rounds[name]});
    }
    c.Commit();
  });
  const std::unique_ptr<games::Store> store = older->Open();
  EXPECT_EQ(store->SchemaVersion(), games::MIGRATIONS.back().version);
  for (const auto& [name, scored] :
       {std::pair{"practice", true}, std::pair{"yesterday", true}, std::pair{"today", false}}) {
    const std::optional<games::DealtRound> dealt = store->Round(rounds[name]);
    ASSERT_TRUE(dealt) << name;
    EXPECT_EQ(dealt->scored, scored) << name;
    EXPECT_EQ(dealt->games, "[[1,-1,1,-9,2]]") << name;
    EXPECT_EQ(dealt->durationSeconds, 90) << name;
  }
  const games::DailyDealt yesterday = store->DealDaily(1, 2, 20809, "[]", 60, WEDNESDAY);
  EXPECT_EQ(yesterday.round, rounds["yesterday"]);
  EXPECT_FALSE(yesterday.fresh);
  EXPECT_TRUE(yesterday.scored);
  EXPECT_FALSE(store->DealDaily(1, 2, 20810, "[]", 60, WEDNESDAY).scored);
  auto record = [&] {
    std::vector<std::tuple<std::int64_t, std::int64_t, std::string, int>> rows;
    for (const games::DailyScored& daily : store->DailyRounds(1))
      rows.emplace_back(daily.day, daily.score, daily.answers, daily.durationSeconds);
    return rows;
  };
  using Record = std::vector<std::tuple<std::int64_t, std::int64_t, std::string, int>>;
  EXPECT_EQ(record(), (Record{{20809, 310, "{\"answers\":[2]}", 90}}));
  // A round scored before the migrations stays scored; today's takes its one result.
  EXPECT_FALSE(
      store->ScoreRound(games::CheckedRound{rounds["practice"], 1, 2, 900, "{}", WEDNESDAY}));
  ASSERT_TRUE(store->ScoreRound(
      games::CheckedRound{rounds["today"], 1, 2, 480, "{\"answers\":[3]}", WEDNESDAY}));
  EXPECT_FALSE(store->ScoreRound(games::CheckedRound{rounds["today"], 1, 2, 990, "{}", WEDNESDAY}));
  EXPECT_TRUE(store->Round(rounds["today"])->scored);
  EXPECT_EQ(record(),
            (Record{{20809, 310, "{\"answers\":[2]}", 90}, {20810, 480, "{\"answers\":[3]}", 90}}));
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreTest,
                         ::testing::Values(BackendKind{"Sqlite", MakeSqliteBackend},
                                           BackendKind{"Postgres", MakePostgresBackend}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
