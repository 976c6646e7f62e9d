#include "core/rules/round_rules.h"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "core/rules/game_manager.h"
#include "engine/log.h"

namespace {

using Meeting = RoundRules::Meeting;
using ResultCard = RoundRules::ResultCard;
using BotReport = RoundRules::BotReport;

class RoundRulesTest : public testing::Test {
 protected:
  void SetUp() override { engine::Log::ToNothing(); }
  void TearDown() override {
    GameManager::Instance().GameType = TYPE_OF_GAME::MATCH;
    engine::Log::ToConsole();
  }
};

TEST_F(RoundRulesTest, EachGameTypeHasItsRow) {
  struct Case {
    TYPE_OF_GAME type;
    bool hints;
    bool timed;
    bool coached;
    RoundRules::Boards boards;
    bool countsAsMatch;
    bool opponentPanel;
    ResultCard card;
    BotReport bot;
    Meeting meeting;
  };
  const Case cases[] = {
      {TYPE_OF_GAME::MATCH,
       false,
       true,
       false,
       {true, true, true, false},
       true,
       true,
       ResultCard::Opponent,
       BotReport::ScoreAndMatchEnd,
       Meeting::RandomMatch},
      {TYPE_OF_GAME::TRAIN,
       true,
       true,
       false,
       {true, false, false, false},
       false,
       false,
       ResultCard::Picture,
       BotReport::Score,
       Meeting::Alone},
      {TYPE_OF_GAME::VS1,
       false,
       true,
       false,
       {true, true, true, false},
       true,
       true,
       ResultCard::OpponentAndRematch,
       BotReport::ScoreAndMatchEnd,
       Meeting::FriendRoom},
      {TYPE_OF_GAME::DAILY,
       false,
       true,
       false,
       {false, false, false, true},
       false,
       false,
       ResultCard::Daily,
       BotReport::ScoreAndDay,
       Meeting::Alone},
      {TYPE_OF_GAME::PRACTICE,
       true,
       false,
       false,
       {false, false, false, false},
       false,
       false,
       ResultCard::Picture,
       BotReport::Score,
       Meeting::Alone},
      {TYPE_OF_GAME::FIRST_GAME,
       false,
       false,
       true,
       {false, false, false, false},
       false,
       false,
       ResultCard::None,
       BotReport::Score,
       Meeting::Alone},
  };
  for (const Case& c : cases) {
    const RoundRules& rules = RoundRules::Of(c.type);
    SCOPED_TRACE(std::string(rules.name));
    EXPECT_EQ(rules.type, c.type);
    EXPECT_FALSE(rules.name.empty());
    EXPECT_EQ(rules.hintsAllowed, c.hints);
    EXPECT_EQ(rules.timed, c.timed);
    EXPECT_EQ(rules.coached, c.coached);
    EXPECT_EQ(rules.boards, c.boards);
    EXPECT_EQ(rules.countsAsMatch, c.countsAsMatch);
    EXPECT_EQ(rules.opponentPanel, c.opponentPanel);
    EXPECT_EQ(rules.resultCard, c.card);
    EXPECT_EQ(rules.botReport, c.bot);
    EXPECT_EQ(rules.meeting, c.meeting);
    // The same row every time: screens may keep the reference for a scene.
    EXPECT_EQ(&RoundRules::Of(c.type), &rules);
  }
}

TEST_F(RoundRulesTest, RowsAgreeWithThemselves) {
  for (TYPE_OF_GAME type :
       {TYPE_OF_GAME::MATCH, TYPE_OF_GAME::TRAIN, TYPE_OF_GAME::VS1, TYPE_OF_GAME::DAILY,
        TYPE_OF_GAME::PRACTICE, TYPE_OF_GAME::FIRST_GAME}) {
    const RoundRules& rules = RoundRules::Of(type);
    SCOPED_TRACE(std::string(rules.name));
    bool alone = rules.meeting == Meeting::Alone;
    // Nobody to play against: no opponent on the board or the card, no match to report.
    EXPECT_EQ(rules.opponentPanel, !alone);
    EXPECT_EQ(rules.countsAsMatch, !alone);
    EXPECT_EQ(rules.resultCard == ResultCard::Picture || rules.resultCard == ResultCard::Daily ||
                  rules.resultCard == ResultCard::None,
              alone);
    // A score without the clock would beat every timed one: it goes to no board.
    EXPECT_TRUE(rules.timed || rules.boards == RoundRules::Boards{});
    // The coach walks through one game at the player's pace and has the last word.
    EXPECT_EQ(rules.coached, rules.resultCard == ResultCard::None);
    EXPECT_FALSE(rules.coached && (rules.timed || rules.hintsAllowed));
    EXPECT_EQ(rules.botReport == BotReport::ScoreAndMatchEnd, rules.countsAsMatch);
    EXPECT_FALSE(rules.boards.totalMatches && !rules.countsAsMatch);
    // The day's board and its card go together, and a day's round is no match.
    EXPECT_EQ(rules.boards.daily, rules.resultCard == ResultCard::Daily);
    EXPECT_FALSE(rules.boards.daily && rules.countsAsMatch);
    // A rematch goes back to the same room, so only a friend's round offers it.
    EXPECT_EQ(rules.resultCard == ResultCard::OpponentAndRematch,
              rules.meeting == Meeting::FriendRoom);
  }
}

TEST_F(RoundRulesTest, CurrentFollowsTheSessionsGameType) {
  for (TYPE_OF_GAME type :
       {TYPE_OF_GAME::TRAIN, TYPE_OF_GAME::VS1, TYPE_OF_GAME::DAILY, TYPE_OF_GAME::PRACTICE,
        TYPE_OF_GAME::FIRST_GAME, TYPE_OF_GAME::MATCH}) {
    GameManager::Instance().GameType = type;
    GameManager::Renew();
    EXPECT_EQ(&RoundRules::Current(), &RoundRules::Of(type));
  }
}

// A value that names no game type (a stored preference from another version, a cast int) is
// refused and logged, never played as a match.
TEST_F(RoundRulesTest, AGameTypeWithoutARowIsRefusedLoudly) {
  for (int value : {6, -1, 99}) {
    auto type = static_cast<TYPE_OF_GAME>(value);
    std::string expected = "RoundRules: no row for game type " + std::to_string(value);
    engine::LogCapture log;
    try {
      RoundRules::Of(type);
      ADD_FAILURE() << "game type " << value << " was given a row";
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(error.what(), expected);
    }
    EXPECT_TRUE(log.Contains(expected));

    GameManager::Instance().GameType = type;
    EXPECT_THROW(RoundRules::Current(), std::invalid_argument);
  }
}

}  // namespace
