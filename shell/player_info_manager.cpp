#include "shell/player_info_manager.h"

#include "services/auth_manager.h"
#include "shell/player_prefs_manager.h"

std::string PlayerInfoManager::GroupDigits(std::int64_t value) {
  // Through the unsigned magnitude, so the smallest 64-bit value has one too.
  std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::string digits = std::to_string(magnitude);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i != 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return value < 0 ? "-" + grouped : grouped;
}

void PlayerInfoManager::Start() {
  if (engine::ui::Text* id = playerId.Get()) id->SetText(AuthManager::Instance().UserId());
  if (engine::ui::Text* score = playerScore.Get()) {
    score->SetText(GroupDigits(PlayerPrefsManager::PlayerScore()));
  }
}
