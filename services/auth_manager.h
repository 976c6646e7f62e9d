#pragma once

#include <optional>
#include <string>

#include "engine/core/single_instance.h"
#include "engine/core/task.h"

// The player's account state that the start-up screens wait for and read: two stored sign-in
// flags and the local player identifier. Every read goes to the preferences. It talks to no
// remote service. One lives across scenes; a later copy destroys its own object.
class AuthManager final : public engine::SingleInstance<AuthManager> {
 public:
  // The registered manager: else the first live one, registered now; else a new object
  // "AuthManager" kept across scenes. Needs a running Runtime.
  static AuthManager& Instance() { return EnsureInstance("AuthManager"); }

  bool IsActive() const;
  // Stores the flag, then logs "AuthManager: Set IsActive True" (or False).
  void SetIsActive(bool value);
  bool UserWantToLogin() const;
  void SetUserWantToLogin(bool value);
  // The local player identifier, made and stored on its first read.
  std::string UserId() const;
  std::string GooglePlayerID() const { return "OrvelPlayerUniqueId123456"; }
  std::optional<std::string> GoogleIdToken() const { return _googleIdToken; }
  std::string PlayerName() const { return "OrvelPlayerName"; }

  // Completes at once, doing nothing.
  engine::Task<void> Initialize();

 private:
  std::optional<std::string> _googleIdToken;
};
