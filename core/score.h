#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/ui/text.h"

// An animated score counter of the score panel: moves the shown value towards the target in at
// most deltaStep steps, stepRefresh seconds apart, and shows the player's name.
class Score final : public engine::Behaviour {
 public:
  int actualScore = 0;  // the value shown
  int targetScore = 0;
  float deltaScore = 0;       // the amount of one step
  float stepRefresh = 0.05f;  // seconds between steps
  int deltaStep = 20;         // steps for a change
  float stepTimeCounter = 0;  // seconds since the last step
  bool isScoreUpdating = false;
  engine::Handle<engine::ui::Text> scoreText;
  engine::Handle<engine::ui::Text> playerNameText;
  std::string playerName;

  // Starts the animation from the value shown towards `value`.
  void SetScore(int value);
  void SetPlayerName(std::string name);

 protected:
  void Update() override;

 private:
  void Step();
  void RefreshTexts();
};
