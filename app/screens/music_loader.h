#pragma once

#include "engine/core/behaviour.h"

// Gives the music source on its object the game's music once a worker has synthesized it, so the
// splash shows at once instead of after the tune is made, then starts it looping (muted or not
// as the music switch says).
class MusicLoader final : public engine::Behaviour {
 protected:
  void Start() override;
};
