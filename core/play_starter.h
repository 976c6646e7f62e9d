#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"

// The mode selection: training, the day's round, a random match or a friend game, each preparing
// the session. The operations are button actions.
class PlayStarter final : public engine::Behaviour {
 public:
  // Holds the mode buttons.
  engine::Handle<engine::GameObject> UIButtonsPlay;
  // A busy indicator turned while shown, and a busy object.
  engine::Handle<engine::GameObject> spinner;
  engine::Handle<engine::GameObject> thinking;
  float spinSpeed = 180;  // degrees per second, clockwise
  int maxOperations = 0;
  int timeoutOperations = 0;

  // The level's whole list, shuffled, a one-player match, then "Game".
  void StarTrainGame();
  // The level's whole list, shuffled, without the clock and posted nowhere, then "Game".
  void StartPracticeGame();
  // The day's games of the level, the same for everyone: dealt by the daily service, then "Game".
  void StartDailyGame();
  void StartMatchGame();
  void Start1vs1Game();
  void PlayClick();
  // Makes every button inside UIButtonsPlay take input or not.
  void SetButtonsEnabled(bool enabled);

 protected:
  void Start() override;
  void Update() override;
};
