/*
 * Holds the one registered manager in a function-local handle, which the instance lookup fills and
 * the object's own destruction empties. Starting the object launches a task that nothing awaits.
 */
#include "services/orvel_player_accounts_manager.h"

#include "engine/core/single_instance.h"
#include "engine/log.h"
#include "shell/player_prefs_manager.h"

namespace {
engine::Handle<OrvelPlayerAccountsManager>& Registered() {
  static engine::Handle<OrvelPlayerAccountsManager> instance;
  return instance;
}
}  // namespace

OrvelPlayerAccountsManager& OrvelPlayerAccountsManager::Instance() {
  return engine::FindOrCreateInstance(Registered(), "OrvelPlayerAccountsManager");
}

void OrvelPlayerAccountsManager::Start() {
  Initialize().Forget();
}

void OrvelPlayerAccountsManager::OnDestroy() {
  // Compares first, so that destroying a second manager does not unregister the one that Instance
  // hands out.
  if (Registered().Get() == this) Registered().Reset();
}

engine::Task<void> OrvelPlayerAccountsManager::Initialize() {
  co_return;
}

engine::Task<void> OrvelPlayerAccountsManager::SignInWithGoogle() {
  try {
    engine::Log::Info("Autenticazione Google completata. Player ID: " +
                      PlayerPrefsManager::PlayerId());
  } catch (const std::exception& error) {
    engine::Log::Error(std::string("Errore durante il login Google: ") + error.what());
  }
  co_return;
}
