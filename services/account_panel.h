#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/ui/text.h"

// The profile's part about the shared games service: who is signed in, with Rename and Another
// device (a one-time code that signs the player in there); Sign in while nobody is. Hidden when
// the games service is not one that all players share.
class AccountPanel final : public engine::Behaviour {
 public:
  engine::Handle<engine::GameObject> panel;
  engine::Handle<engine::ui::Text> who;
  engine::Handle<engine::GameObject> signIn;
  engine::Handle<engine::GameObject> rename;
  engine::Handle<engine::GameObject> device;

  void SignIn();
  void Rename();
  void AnotherDevice();

 protected:
  void Start() override;
  // A sign-in that ends while the profile is open shows at once.
  void Update() override;

 private:
  void Refresh();

  int signedIn_ = -1;  // as last shown: 0 or 1
};
