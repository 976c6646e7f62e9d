#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"

class GameUIManager;

// A hint in training: lights the next tile of a true arrangement that goes on from the tiles
// already taken (starting the game over first when they can lead to none), for the cost of a
// wrong answer. The lightbulb button calls ShowHint; the key H does too. In a match the hint
// hides itself and does nothing.
class HintButton final : public engine::Behaviour {
 public:
  engine::Handle<GameUIManager> game;

  // True when a tile was lit.
  bool ShowHint();

 protected:
  void Start() override;
  void Update() override;
};
