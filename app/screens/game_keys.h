#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"

class GameUIManager;

// The back key on the play screen: during a round it asks before leaving (a second press
// closes the question); once the round is over it goes on, as the Continue button does. On the
// daily round's card, S shares the result and T opens the statistics.
class GameKeys final : public engine::Behaviour {
 public:
  engine::Handle<GameUIManager> game;

 protected:
  void Update() override;
};
