#include "services/auth_manager.h"

#include "core/rules/logger.h"
#include "engine/core/game_object.h"
#include "engine/core/lookup.h"
#include "shell/player_prefs_manager.h"

namespace {
engine::Handle<AuthManager>& Registered() {
  static engine::Handle<AuthManager> instance;
  return instance;
}
const char* TrueFalse(bool value) {
  return value ? "True" : "False";
}
}  // namespace

AuthManager& AuthManager::Instance() {
  if (AuthManager* live = Registered().Get()) return *live;
  if (auto* found = engine::FindObjectOfType<AuthManager>()) {
    Registered() = found->HandleAs<AuthManager>();
    return *found;
  }
  engine::GameObject& object = engine::GameObject::Create("AuthManager");
  engine::DontDestroyOnLoad(object);
  auto& made = object.AddComponent<AuthManager>();
  Registered() = made.HandleAs<AuthManager>();
  return made;
}

void AuthManager::Awake() {
  if (AuthManager* other = Registered().Get(); other != nullptr && other != this) {
    engine::Destroy(gameObject());
    return;
  }
  Registered() = HandleAs<AuthManager>();
  if (gameObject().Parent() == nullptr) engine::DontDestroyOnLoad(gameObject());
}

void AuthManager::OnDestroy() {
  if (Registered().Get() == this) Registered().Reset();
}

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
  Logger::Log(std::string("AuthManager: Set IsLogged ") + TrueFalse(value));
}

std::string AuthManager::UserId() const {
  return PlayerPrefsManager::PlayerId();
}

engine::Task<void> AuthManager::Initialize() {
  co_return;
}
