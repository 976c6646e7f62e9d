#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/ui/text.h"

class TimeoutText;

// The match-end panel: the final scores, the opponent's name and the result picture.
class GameEndManager final : public engine::Behaviour {
 public:
  engine::Handle<TimeoutText> timeoutText;
  engine::Handle<engine::ui::Text> playerScore;
  engine::Handle<engine::ui::Text> opponentScore;
  engine::Handle<engine::ui::Text> opponentName;

 protected:
  void Start() override;
};
