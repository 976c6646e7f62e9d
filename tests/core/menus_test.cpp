/*
 * Checks that the main menu turns a chosen level into session state and a scene load, and that the
 * panel after a match shows the kept result. MainStarter and LevelPreloadScript share one object,
 * and StartGame takes the level from the toggles below the preload's notes and stores it in
 * GameManager. The panel draws on CommonValueManager for the scores and the winner, and on
 * MultiplayerManager for the opponent's name.
 */
#include <string>
#include <vector>

#include "core/game_end_manager.h"
#include "core/main_starter.h"
#include "core/rules/game_manager.h"
#include "core/timeout_text.h"
#include "engine/ui/toggle.h"
#include "multiplayer/common_value_manager.h"
#include "multiplayer/multiplayer_manager.h"
#include "shell/level_preload_script.h"
#include "tests/core/play_fixture.h"

namespace play::test {
namespace {

using engine::GameObject;

class MainMenuTest : public PlayTest {
 protected:
  MainMenuTest() {
    GameObject& menu = GameObject::Create("MainStarter");
    starter = &menu.AddComponent<MainStarter>();
    preload = &menu.AddComponent<LevelPreloadScript>();
    // The preload gets the note's handle while the toggle sits on a child, so it has to look below
    // the note. The toggles vector follows the level numbers.
    for (auto slot : {&preload->Level0, &preload->Level1, &preload->Level2}) {
      GameObject& note = GameObject::Create("Level", menu.GetHandle());
      GameObject& box = GameObject::Create("Chosen", note.GetHandle());
      toggles.push_back(&box.AddComponent<engine::ui::Toggle>());
      *slot = note.GetHandle();
    }
    login = &GameObject::Create("ManualLogin");
    logged = &GameObject::Create("SignedIn");
    starter->gpgLogin = login->GetHandle();
    starter->gpgLogged = logged->GetHandle();
    // Set before the first Frame, so that finding it false later shows the menu cleared it.
    MultiplayerManager::Instance().matchMakingStarted = true;
    Frame();
  }

  MainStarter* starter = nullptr;
  LevelPreloadScript* preload = nullptr;
  std::vector<engine::ui::Toggle*> toggles;
  GameObject* login = nullptr;
  GameObject* logged = nullptr;
};

TEST_F(MainMenuTest, OpensWithTheSignInStateAndClearsMatchmaking) {
  Frame();
  EXPECT_FALSE(MultiplayerManager::Instance().matchMakingStarted);
  EXPECT_TRUE(login->ActiveSelf());  // offline: never signed in
  EXPECT_FALSE(logged->ActiveSelf());
}

TEST_F(MainMenuTest, AChosenLevelOpensSelect) {
  starter->StarGeniusGame();
  Frame();
  EXPECT_EQ(GameManager::Instance().level, 2);
  EXPECT_EQ(loads, std::vector<std::string>{"Select"});
  // Filtering the log for StartGame pins both the order and the number of lines: one on entry,
  // then one with the level, and no second start.
  std::vector<std::string> lines;
  for (const auto& line : log.Lines()) {
    if (line.text.find("StartGame") != std::string::npos) lines.push_back(line.text);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"[Tallino]         StartGame",
                                             "[Tallino]         StartGame level 2"}));
}

TEST_F(MainMenuTest, TheLastLevelSwitchedOnWins) {
  // Setting the toggles without notifying runs no change handlers, so two can be on together. Of
  // levels 0 and 2, the later one counts.
  toggles[0]->SetIsOnWithoutNotify(true);
  toggles[1]->SetIsOnWithoutNotify(false);
  toggles[2]->SetIsOnWithoutNotify(true);
  starter->StartGame();
  EXPECT_EQ(GameManager::Instance().level, 2);
  for (auto* toggle : toggles) toggle->SetIsOnWithoutNotify(false);
  // 1 differs from the 2 of the first start and from 0, so a level that was rewritten to either
  // would be noticed.
  GameManager::Instance().level = 1;
  starter->StartGame();
  EXPECT_EQ(GameManager::Instance().level, 1);  // none on: the level stays
}

TEST_F(PlayTest, TheMatchEndPanelShowsTheKeptResult) {
  auto& holder = GameObject::Create("Values").AddComponent<CommonValueManager>();
  holder.playerScore = 120;
  holder.opponentScore = 90;
  holder.playerIsWinner = true;
  MultiplayerManager::Instance().SetOpponentName("Ada");
  GameObject& panel = Rect("End", {0, 0}, {10, 10});
  auto& end = panel.AddComponent<GameEndManager>();
  auto& result = Rect("Result", {0, 0}, {10, 10}).AddComponent<TimeoutText>();
  GameObject& won = Rect("Won", {0, 0}, {10, 10});
  // It starts hidden, so seeing it active at the end proves that the panel reported the win to its
  // TimeoutText.
  won.SetActive(false);
  result.wonObject = won.GetHandle();
  end.timeoutText = engine::Handle<TimeoutText>(&result);
  std::vector<engine::ui::Text*> texts;
  for (auto slot : {&end.playerScore, &end.opponentScore, &end.opponentName}) {
    texts.push_back(&Rect("Text", {0, 0}, {10, 10}).AddComponent<engine::ui::Text>());
    *slot = engine::Handle<engine::ui::Text>(texts.back());
  }
  // The panel fills itself in during this first Frame, so the scores, the name and the handles
  // must all be in place by now.
  Frame();
  EXPECT_EQ(texts[0]->GetText(), "120");
  EXPECT_EQ(texts[1]->GetText(), "90");
  EXPECT_EQ(texts[2]->GetText(), "Ada");
  EXPECT_TRUE(won.ActiveSelf());
}

}  // namespace
}  // namespace play::test
