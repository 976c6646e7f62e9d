#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/task.h"

// The player-accounts service's account singleton. Its steps complete at once; signing in only
// logs the local player identifier. It has no rule of its own on creation: one placed in a scene
// is registered when Instance finds it.
class OrvelPlayerAccountsManager final : public engine::Behaviour {
 public:
  // The registered manager: else the first live one, else a new object
  // "OrvelPlayerAccountsManager" kept across scenes.
  static OrvelPlayerAccountsManager& Instance();

  engine::Task<void> Initialize();
  // Logs "Autenticazione Google completata. Player ID: " and the local identifier.
  engine::Task<void> SignInWithGoogle();

 protected:
  void Start() override;
  void OnDestroy() override;
};
