#include "multiplayer/match_end_notice.h"

#include "core/rules/logger.h"
#include "engine/core/game_object.h"
#include "multiplayer/multiplayer_manager.h"
#include "shell/localization_manager.h"

std::string MatchEndNotice::Text() {
  MultiplayerManager& manager = MultiplayerManager::Instance();
  switch (manager.networkState) {
    case MultiplayerManager::NetworkState::ServerGone:
      return LocalizationManager::TextOr("match_server_lost",
                                         "The connection to the server was lost.");
    case MultiplayerManager::NetworkState::OpponentLeft:
      return LocalizationManager::Filled(
          manager.opponentWantsRematch
              ? LocalizationManager::TextOr("match_opponent_waits",
                                            "{name} waits for you in the room")
              : LocalizationManager::TextOr("match_opponent_left", "{name} left the match"),
          "{name}", manager.OpponentName());
    default:
      return {};
  }
}

void MatchEndNotice::Update() {
  std::string text = Text();
  if (text == shown_) return;
  shown_ = text;
  Logger::Log("MatchEndNotice: " + text);
  if (engine::ui::Text* label = line.Get()) label->SetText(text);
  // A friend gone back to the room for a rematch is there to meet.
  const MultiplayerManager& manager = MultiplayerManager::Instance();
  const bool open =
      text.empty() || (manager.networkState != MultiplayerManager::NetworkState::ServerGone &&
                       manager.opponentWantsRematch);
  if (engine::GameObject* button = rematch.Get()) button->SetActive(open);
}
