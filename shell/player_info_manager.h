#pragma once

#include <cstdint>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/ui/text.h"

// The profile screen's read-only texts: the local player identifier and the stored score.
class PlayerInfoManager final : public engine::Behaviour {
 public:
  engine::Handle<engine::ui::Text> playerId;     // optional
  engine::Handle<engine::ui::Text> playerScore;  // optional

  // Groups of three digits separated by commas, whatever the locale: 1234 is "1,234".
  static std::string GroupDigits(std::int64_t value);

 protected:
  void Start() override;
};
