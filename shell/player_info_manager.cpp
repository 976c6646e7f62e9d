/*
 * Fills the profile screen's labels once, in Start, from the account's user id and the stored
 * preferences, so values that change later stay unshown until Start runs again. Each label is
 * reached through its handle and skipped when the handle gives none.
 */
#include "shell/player_info_manager.h"

#include "engine/log.h"
#include "engine/platform/clipboard.h"
#include "services/auth_manager.h"
#include "shell/localization_manager.h"
#include "shell/player_prefs_manager.h"

std::string PlayerInfoManager::GroupDigits(std::int64_t value) {
  // Through the unsigned magnitude, so the smallest 64-bit value has one too.
  std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::string digits = std::to_string(magnitude);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in when the digits still to come are a multiple of three: 1234567 gets one at i
    // = 1 (6 left) and i = 4 (3 left). The test on i keeps 123 from starting with one.
    if (i != 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return value < 0 ? "-" + grouped : grouped;
}

std::string PlayerInfoManager::ShortId(const std::string& id) {
  return id.size() > 12 ? id.substr(0, 8) + "…" : id;
}

void PlayerInfoManager::CopyId() {
  bool copied = engine::Clipboard::SetText(AuthManager::Instance().UserId());
  engine::Log::Info(copied ? "PlayerInfoManager: player id copied to the clipboard"
                           : "PlayerInfoManager: the player id could not be copied");
  // A failed copy clears the notice, so an earlier "Copied" does not stay on show.
  if (engine::ui::Text* notice = idNotice.Get()) notice->SetText(copied ? "Copied" : "");
}

void PlayerInfoManager::Start() {
  if (engine::ui::Text* id = playerId.Get()) id->SetText(ShortId(AuthManager::Instance().UserId()));
  if (engine::ui::Text* score = playerScore.Get()) {
    score->SetText(GroupDigits(PlayerPrefsManager::PlayerScore()));
  }
  if (engine::ui::Text* bests = playerBests.Get()) {
    static constexpr const char* LEVELS[] = {"Baby", "Student", "Genius"};
    static constexpr const char* KEYS[] = {"level_baby", "level_student", "level_genius"};
    LocalizationManager* words = LocalizationManager::instance();
    std::string line;
    for (int level = 0; level < 3; ++level) {
      std::string name = LEVELS[level];
      std::string found;
      // The English name stays when there is no localization manager, no entry for the key or an
      // empty one.
      if (words != nullptr && words->GetLocalizedValue(KEYS[level], found) && !found.empty()) {
        name = found;
      }
      int best = PlayerPrefsManager::BestScore(level);
      if (level > 0) line += "  ·  ";
      line += name + " " + (best > 0 ? GroupDigits(best) : "–");
    }
    bests->SetText(line);
  }
}
