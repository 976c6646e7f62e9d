/*
 * Writes scores, names and the match result to the play screen's labels, and mirrors the scores
 * and the result in CommonValueManager when one exists. Scores and names go out at once; the
 * result and the faded opponent score are only flagged, and Update draws them and clears the
 * flags. Widget handles are checked before use, so a panel lacking some of them still works.
 */
#include "multiplayer/scores_manager.h"

#include "core/rules/logger.h"
#include "core/rules/number_format.h"
#include "core/score.h"
#include "core/timeout_text.h"
#include "engine/core/game_object.h"
#include "multiplayer/common_value_manager.h"
#include "multiplayer/multiplayer_manager.h"
#include "shell/localization_manager.h"

void ScoresManager::Start() {
  MultiplayerManager& manager = MultiplayerManager::Instance();
  manager.UpdateReferenceForScoreAndUIManager();
  // A label like the others: in the screens' language.
  std::string label = "Your score";
  // The English label stays when there is no localization manager, the key is not found or its
  // translation is empty.
  if (LocalizationManager* words = LocalizationManager::instance()) {
    std::string found;
    if (words->GetLocalizedValue("game_your_score", found) && !found.empty()) label = found;
  }
  if (Score* mine = ScorePlayerGame.Get()) mine->SetPlayerName(label);
  ShowOpponentName();
}

void ScoresManager::ShowOpponentName() {
  const std::string& opponent = MultiplayerManager::Instance().OpponentName();
  if (Score* theirs = ScoreOpponentGame.Get()) theirs->SetPlayerName(opponent);
  if (engine::ui::Text* name = ScoreOpponentNameTimeout.Get()) name->SetText(opponent);
}

void ScoresManager::UpdateScores(int playerScore, int opponentScore) {
  Logger::Log("ScoresManager.UpdateScores " + std::to_string(playerScore) + " " +
              std::to_string(opponentScore));
  if (CommonValueManager* holder = CommonValueManager::Instance()) {
    holder->playerScore = playerScore;
    holder->opponentScore = opponentScore;
  }
  if (Score* mine = ScorePlayerGame.Get()) mine->SetScore(playerScore);
  if (Score* theirs = ScoreOpponentGame.Get()) theirs->SetScore(opponentScore);
  if (engine::ui::Text* text = playerScoreText.Get()) text->SetText(FormatThousands(playerScore));
  if (engine::ui::Text* text = opponentScoreText.Get()) {
    text->SetText(FormatThousands(opponentScore));
  }
}

// The holder gets the result even when the panel has no WinnerText. Both flags are assigned
// together, so of two calls before the next Update the later one decides what is shown.
void ScoresManager::WinnerCheck(bool playerIsWinner) {
  if (CommonValueManager* holder = CommonValueManager::Instance()) {
    holder->playerIsWinner = playerIsWinner;
    holder->opponentIsWinner = !playerIsWinner;
  }
  if (WinnerText) {
    WinnerToDo = playerIsWinner;
    LooserToDo = !playerIsWinner;
  }
}

void ScoresManager::Update() {
  if (WinnerToDo) {
    WinnerToDo = false;
    if (TimeoutText* result = WinnerText.Get()) result->Win();
  }
  if (LooserToDo) {
    LooserToDo = false;
    if (TimeoutText* result = WinnerText.Get()) result->Lost();
  }
  // The flag is cleared even when there is no opponent score to fade, so the lookup runs once per
  // request, not every frame.
  if (OpponentOfflineToDo) {
    OpponentOfflineToDo = false;
    Score* theirs = ScoreOpponentGame.Get();
    auto* text = theirs != nullptr
                     ? theirs->gameObject().GetComponentInChildren<engine::ui::Text>(true)
                     : nullptr;
    // Black at a quarter opacity.
    if (text != nullptr) text->color = engine::Color{0, 0, 0, 0.25f};
  }
}
