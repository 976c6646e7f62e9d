#include "multiplayer/match_end_notice.h"

#include "core/rules/logger.h"
#include "engine/core/game_object.h"
#include "multiplayer/multiplayer_manager.h"
#include "services/gpg_manager.h"
#include "shell/localization_manager.h"

std::string MatchEndNotice::Text() {
  MultiplayerManager& manager = MultiplayerManager::Instance();
  const std::string& name = manager.OpponentName();
  if (manager.HoldsForOpponent())
    return LocalizationManager::Filled(
        LocalizationManager::TextOr("match_waiting_opponent", "Waiting for {name} to finish..."),
        "{name}", name);
  const bool unranked = manager.playerFinished && manager.RunningScoreLost() &&
                        GPGManager::Instance().UsesSharedService();
  switch (manager.networkState) {
    case MultiplayerManager::NetworkState::ServerGone:
      return unranked
                 ? LocalizationManager::TextOr("match_server_lost_unranked",
                                               "The server was lost before your end: not ranked")
                 : LocalizationManager::TextOr("match_server_lost",
                                               "The connection to the server was lost.");
    case MultiplayerManager::NetworkState::OpponentLeft:
      return LocalizationManager::Filled(
          unranked ? LocalizationManager::TextOr("match_left_unranked",
                                                 "{name} left before your end: not ranked")
          : manager.opponentWantsRematch
              ? LocalizationManager::TextOr("match_opponent_waits",
                                            "{name} waits for you in the room")
              : LocalizationManager::TextOr("match_opponent_left", "{name} left the match"),
          "{name}", name);
    default:
      return {};
  }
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
  // A friend gone back to the room for a rematch is there to meet.
  const bool open =
      !holds &&
      (text.empty() || (manager.networkState != MultiplayerManager::NetworkState::ServerGone &&
                        manager.opponentWantsRematch));
  if (engine::GameObject* button = rematch.Get()) button->SetActive(open);
}
