#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"

// The main menu: chooses the level and offers help, sign-in, leaderboards and achievements.
// The operations are button actions.
class MainStarter final : public engine::Behaviour {
 public:
  // Shown while the player is signed in to the games service, and while not.
  engine::Handle<engine::GameObject> gpgLogged;
  engine::Handle<engine::GameObject> gpgLogin;
  engine::Handle<engine::GameObject> PlayerId;
  engine::Handle<engine::GameObject> screenshotManager;

  void StarBabyGame() { startGame(0); }
  void StarStudentGame() { startGame(1); }
  void StarGeniusGame() { startGame(2); }
  // Sets the session's level and opens "Select".
  void startGame(int level);
  // The level from the level preload object's toggles (the last one on wins), then startGame.
  void StartGame();
  void StartHelp();
  void PlayClick();
  void Login();
  void ManualLogin();
  void ShowLeaderboards();
  void ShowAchievements();

 protected:
  void Start() override;
  void Update() override;

 private:
  engine::Routine Opening();
};
