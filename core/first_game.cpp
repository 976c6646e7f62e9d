/*
 * Starts and ends the guided first game and decides after the splash whether to show it. Begin
 * fills the session before it loads the play scene, which reads the level and the games from
 * there. Only Finish, or a start that does not offer the game, stores it as done, so a game left
 * midway is due again.
 */
#include "core/first_game.h"

#include "core/daily_round.h"
#include "core/rules/common.h"
#include "core/rules/game_manager.h"
#include "core/rules/logger.h"
#include "engine/core/scene_manager.h"
#include "multiplayer/multiplayer_manager.h"
#include "services/ranked_round.h"
#include "shell/player_prefs_manager.h"

TokenList FirstGame::Game() {
  return {3, ToToken(OPERATOR::PLUS), 4, ToToken(OPERATOR::MINUS), 2, ToToken(OPERATOR::EQUAL), 5};
}

bool FirstGame::Due() {
  return offered && !PlayerPrefsManager::FirstGameDone();
}

void FirstGame::Begin() {
  GameManager& session = GameManager::Instance();
  session.GameType = TYPE_OF_GAME::FIRST_GAME;
  session.level = 0;
  // The play screen asks RankedRound for its duration, so a round left over from earlier must be
  // gone before the scene opens.
  RankedRound::Clear();
  DailyRound::Clear();
  session.SetGames(MakeGameList({Game()}));
  MultiplayerManager::Instance().CreateFooMatch();
  Logger::Log("FirstGame: begins");
  engine::SceneManager::Current().LoadScene(Common::SCENE_GAME);
}

void FirstGame::OpenAfterSplash() {
  if (Due()) {
    Begin();
    return;
  }
  if (!PlayerPrefsManager::FirstGameDone()) PlayerPrefsManager::SetFirstGameDone(true);
  engine::SceneManager::Current().LoadScene(Common::SCENE_MAIN);
}

void FirstGame::Finish() {
  PlayerPrefsManager::SetFirstGameDone(true);
  Logger::Log("FirstGame: done");
  engine::SceneManager::Current().LoadScene(Common::SCENE_MAIN);
}
