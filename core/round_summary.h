#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/ui/text.h"

class GameUIManager;

// The result card's lines once the round is over: games solved, wrong answers and the best
// time, and "New best!" when the score beats the best this player made at the level here.
class RoundSummary final : public engine::Behaviour {
 public:
  engine::Handle<GameUIManager> game;
  engine::Handle<engine::ui::Text> lines;
  engine::Handle<engine::GameObject> newBest;

  // "Solved 3 · Wrong 1 · Best 4.2 s" in the screens' language.
  static std::string Lines(int solved, int wrong, const float* bestSeconds);

 protected:
  void Update() override;

 private:
  bool shown_ = false;
};
