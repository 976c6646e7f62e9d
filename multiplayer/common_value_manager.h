#pragma once

#include <cstdint>

#include "engine/core/behaviour.h"

// The result of the last match, kept across scenes for the match-end panel. The first one made
// stays to the end of the process; a later one destroys its own object.
class CommonValueManager final : public engine::Behaviour {
 public:
  // The registered holder, or null when none lives.
  static CommonValueManager* Instance();

  std::int32_t playerScore = 0;
  std::int32_t opponentScore = 0;
  bool opponentOffline = false;
  bool playerIsWinner = false;
  bool opponentIsWinner = false;

 protected:
  void Awake() override;
  void OnDestroy() override;
};
