/*
 * Types on the play screen as a player would and checks which tiles the keys take, when a digit
 * waits for another, and what a hint lights and costs. Text enters through a frame's input,
 * KeyboardPlay passes it to the GameUIManager, and the outcome is read from GameManager's
 * solution. In the token lists negative values are signs: -1 plus, -2 minus, -3 times, -4 division
 * and -9 equals.
 */
#include <string>
#include <vector>

#include "core/game_ui_manager.h"
#include "core/hint_button.h"
#include "core/keyboard_play.h"
#include "core/post_it.h"
#include "core/rules/game_manager.h"
#include "multiplayer/multiplayer_manager.h"
#include "tests/core/play_fixture.h"

namespace play::test {
namespace {

using Tokens = std::vector<int>;

// 1 + 12 - 1 = 12: the numbers 1 and 12 both start with "1".
const Tokens ONES{1, -1, 12, -2, 1, -9, 12};

class KeyboardTest : public PlayTest {
 protected:
  // The same game is dealt twice, so that solving the first doesn't use up the session. The input
  // must be current before the Frame that starts the components.
  void SetUpScreen(const Tokens& game) {
    Session(0, TYPE_OF_GAME::TRAIN, {game, game});
    screen = BuildPlayScreen();
    auto& object = Rect("Keys", {0, 0}, {10, 10});
    keys = &object.AddComponent<KeyboardPlay>();
    keys->game = engine::Handle<GameUIManager>(screen.manager);
    hint = &object.AddComponent<HintButton>();
    hint->game = engine::Handle<GameUIManager>(screen.manager);
    engine::Input::SetCurrent(&input);
    Frame();
  }
  // The static pointer would otherwise still refer to this fixture's input after it is gone.
  ~KeyboardTest() override { engine::Input::SetCurrent(nullptr); }

  void Type(const std::string& text) {
    Frame([&](engine::Input& in) { in.TypeText(text); });
  }
  Tokens Solution() const { return *GameManager::Instance().solution; }
  // Gives the values of the lit tiles in the order of screen.tiles.
  std::vector<std::string> Lit() const {
    std::vector<std::string> lit;
    for (PostIt* tile : screen.tiles) {
      if (tile->hint->ActiveSelf()) lit.push_back(tile->valueString());
    }
    return lit;
  }

  PlayScreen screen;
  KeyboardPlay* keys = nullptr;
  HintButton* hint = nullptr;
};

TEST_F(KeyboardTest, ANumberThatCouldGrowWaitsForTheNextKeyOrAPause) {
  SetUpScreen(ONES);
  Type("1");
  EXPECT_TRUE(Solution().empty());
  EXPECT_EQ(keys->Pending(), "1");
  Type("2");  // 12 is on screen: taken at once
  EXPECT_EQ(Solution(), (Tokens{12}));
  Type("+");
  Type("1");
  Type("-");  // the operator settles the waiting 1 first
  EXPECT_EQ(Solution(), (Tokens{12, -1, 1, -2}));
  Type("1");  // 1 and 12 are left: the 1 waits again
  EXPECT_EQ(Solution().size(), 4u);
  Type("2");
  // The equals sign comes by itself once the left side has its three numbers; nobody typed it.
  EXPECT_EQ(Solution(), (Tokens{12, -1, 1, -2, 12, -9}));
  Type("1");  // the last tile: 12 + 1 - 12 = 1
  EXPECT_EQ(screen.manager->playerGameCounter, 1);
}

TEST_F(KeyboardTest, APauseTakesTheShorterNumber) {
  SetUpScreen(ONES);
  Type("1");
  // The pause is longer than these 20 frames but over within the 40, so the waiting 1 is seen both
  // before and after it is taken.
  Frames(20);
  EXPECT_TRUE(Solution().empty());
  Frames(20);
  EXPECT_EQ(Solution(), (Tokens{1}));
  EXPECT_EQ(keys->Pending(), "");
}

TEST_F(KeyboardTest, TypedDigitsThatFitNoNumberSplit) {
  SetUpScreen(ONES);
  Type("11");  // no 11: the first 1 is taken, the second waits
  EXPECT_EQ(Solution(), (Tokens{1}));
  EXPECT_EQ(keys->Pending(), "1");
}

TEST_F(KeyboardTest, TimesAndDivisionHaveTwoKeysAndBackspaceStartsOver) {
  SetUpScreen({8, -3, 3, -4, 4, -9, 6});  // 8 * 3 : 4 = 6
  Type("8x3:4");
  EXPECT_EQ(Solution(), (Tokens{8, -3, 3, -4, 4, -9}));
  Frame([](engine::Input& in) { in.PressKey(engine::Key::Backspace); });
  EXPECT_TRUE(Solution().empty());
  // All seven tokens but the equals sign are back to be placed.
  EXPECT_EQ(screen.manager->ItemRemaining(), 6);
  Type("8*3/4");
  Type("6");
  EXPECT_EQ(screen.manager->playerGameCounter, 1);
}

// The hint follows what is already placed, not the order the game was dealt in: after 2 it goes on
// with 2 * 4 + 3, though the deal was 3 + 4 * 2. It only lights the tile and leaves the solution
// alone.
TEST_F(KeyboardTest, AHintLightsTheNextTileAndCostsAWrongAnswer) {
  SetUpScreen({3, -1, 4, -3, 2, -9, 11});
  MultiplayerMatch& match = *MultiplayerManager::Instance().Match;
  match.PlayerSolvedGame(50, 1);  // penalty 10
  Type("2");
  ASSERT_TRUE(hint->ShowHint());
  EXPECT_EQ(match.player->GetScore(), 40);
  EXPECT_EQ(Lit(), std::vector<std::string>{"*"});  // 2 * 4 + 3 = 11
  EXPECT_EQ(Solution(), (Tokens{2}));
  Type("*");
  EXPECT_TRUE(Lit().empty());  // the light goes with the next change of the tiles
}

TEST_F(KeyboardTest, AHintAfterADeadEndStartsTheGameOver) {
  SetUpScreen({3, -1, 4, -3, 2, -9, 11});
  // From 11 + no end is left: 3 * 4 gives 23, 3 * 2 gives 17 and 4 * 2 gives 19, and none equals
  // the remaining number.
  Type("11+");
  ASSERT_TRUE(hint->ShowHint());
  EXPECT_TRUE(Solution().empty());
  EXPECT_EQ(Lit().size(), 1u);
  log.Clear();
  // The H key asks for a hint as ShowHint does. The log was cleared first, so the line must come
  // from this key.
  Frame([](engine::Input& in) { in.PressKey(engine::Key::H); });
  EXPECT_TRUE(log.Contains("HintButton: next tile "));
  EXPECT_EQ(Lit().size(), 1u);
}

TEST_F(KeyboardTest, NoHintInAMatch) {
  SetUpScreen({3, -1, 4, -3, 2, -9, 11});
  // The type changes after the screen is built, so the refusal has to be decided at the moment of
  // the call.
  GameManager::Instance().GameType = TYPE_OF_GAME::MATCH;
  EXPECT_FALSE(hint->ShowHint());
}

}  // namespace
}  // namespace play::test
