/*
 * Passes the account state through to PlayerPrefsManager and keeps no copy of the flags, so a
 * change made there directly is seen on the next read. Each setter stores first and logs
 * afterwards.
 */
#include "services/auth_manager.h"

#include "core/rules/logger.h"
#include "shell/player_prefs_manager.h"

namespace {
const char* TrueFalse(bool value) {
  return value ? "True" : "False";
}
}  // namespace

bool AuthManager::IsActive() const {
  return PlayerPrefsManager::GetIsGPGSigned();
}

void AuthManager::SetIsActive(bool value) {
  PlayerPrefsManager::SetIsGPGSigned(value);
  Logger::Log(std::string("AuthManager: Set IsActive ") + TrueFalse(value));
}

bool AuthManager::UserWantToLogin() const {
  return PlayerPrefsManager::GetUserWantToLogin();
}

void AuthManager::SetUserWantToLogin(bool value) {
  PlayerPrefsManager::SetUserWantToLogin(value);
  // The log calls this flag IsLogged, so search for that word.
  Logger::Log(std::string("AuthManager: Set IsLogged ") + TrueFalse(value));
}

std::string AuthManager::UserId() const {
  return PlayerPrefsManager::PlayerId();
}

engine::Task<void> AuthManager::Initialize() {
  co_return;
}
