#pragma once

#include <cstdint>

#include "engine/core/single_instance.h"

// The result of the last match, kept across scenes for the match-end panel. The first one made
// stays until the runtime ends; a later one destroys its own object.
class CommonValueManager final : public engine::SingleInstance<CommonValueManager> {
 public:
  // The registered holder, or null when none lives.
  static CommonValueManager* Instance() { return LiveInstance(); }

  std::int32_t playerScore = 0;
  std::int32_t opponentScore = 0;
  bool opponentOffline = false;
  bool playerIsWinner = false;
  bool opponentIsWinner = false;
};
