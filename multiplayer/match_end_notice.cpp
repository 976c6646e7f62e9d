#include "multiplayer/match_end_notice.h"

#include "core/rules/logger.h"
#include "engine/core/game_object.h"
#include "multiplayer/multiplayer_manager.h"
#include "services/gpg_manager.h"
#include "shell/localization_manager.h"

std::string MatchEndNotice::Line(const Situation& situation) {
  using State = MultiplayerManager::NetworkState;
  auto named = [&](const char* key, const char* text) {
    return LocalizationManager::Filled(LocalizationManager::TextOr(key, text), "{name}",
                                       situation.opponent);
  };
  if (situation.holds) return named("match_waiting_opponent", "Waiting for {name} to finish...");
  // A final score the relay never carried: the session ended under it, by the host's leaving or
  // the server's going.
  const bool uncarried = situation.Uncarried();
  const bool refused = situation.Refused();
  switch (situation.state) {
    case State::ServerGone:
      if (uncarried)
        return LocalizationManager::TextOr("match_server_lost_unranked",
                                           "The server was lost before your end: not ranked");
      if (refused)
        return LocalizationManager::TextOr("match_not_ranked", "This match is not ranked");
      return LocalizationManager::TextOr("match_server_lost",
                                         "The connection to the server was lost.");
    case State::OpponentLeft:
      if (uncarried) return named("match_left_unranked", "{name} left before your end: not ranked");
      if (refused)
        return LocalizationManager::TextOr("match_not_ranked", "This match is not ranked");
      if (situation.opponentWantsRematch)
        return named("match_opponent_waits", "{name} waits for you in the room");
      return named("match_opponent_left", "{name} left the match");
    default:
      // The opponent is still there: an uncarried score is told once its leaving is heard.
      if (refused)
        return LocalizationManager::TextOr("match_not_ranked", "This match is not ranked");
      return {};
  }
}

MatchEndNotice::Situation MatchEndNotice::Current() {
  MultiplayerManager& manager = MultiplayerManager::Instance();
  Situation situation;
  situation.state = manager.networkState;
  situation.opponent = manager.OpponentName();
  situation.holds = manager.HoldsForOpponent();
  situation.opponentWantsRematch = manager.opponentWantsRematch;
  situation.shared = GPGManager::Instance().UsesSharedService();
  situation.scoreLost = manager.playerFinished && manager.RunningScoreLost();
  if (manager.Match) situation.answer = manager.Match->resultAnswer;
  return situation;
}

void MatchEndNotice::Update() {
  MultiplayerManager& manager = MultiplayerManager::Instance();
  // Shut while held; opened again once, so that a press made afterwards stays the only one.
  const bool holds = manager.HoldsForOpponent();
  if (holds != exitHeld_) {
    exitHeld_ = holds;
    if (engine::ui::Button* button = exit.Get()) button->SetInteractable(!holds);
  }
  std::string text = Text();
  if (text == shown_) return;
  shown_ = text;
  Logger::Log("MatchEndNotice: " + text);
  if (engine::ui::Text* label = line.Get()) label->SetText(text);
  // The opponent still there, or a friend gone back to the room for a rematch, is there to meet.
  using State = MultiplayerManager::NetworkState;
  const bool open = !holds && manager.networkState != State::ServerGone &&
                    (manager.networkState != State::OpponentLeft || manager.opponentWantsRematch);
  if (engine::GameObject* button = rematch.Get()) button->SetActive(open);
}
