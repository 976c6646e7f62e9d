#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"

// On the screen that lists the levels: turns on the current level's switch on its first frame,
// and on the back key asks whether to quit (QuitDialog; without one it quits).
class LevelPreloadScript final : public engine::Behaviour {
 public:
  engine::Handle<engine::GameObject> Level0;
  engine::Handle<engine::GameObject> Level1;
  engine::Handle<engine::GameObject> Level2;
  engine::Handle<engine::GameObject> QuitDialog;

 protected:
  void Start() override;
  void Update() override;
};
