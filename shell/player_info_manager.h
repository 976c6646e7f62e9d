#pragma once

#include <cstdint>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/ui/text.h"

// The profile screen's read-only texts: the local player identifier (shortened; a tap copies it
// whole), the stored score and the player's best rounds by level.
class PlayerInfoManager final : public engine::Behaviour {
 public:
  engine::Handle<engine::ui::Text> playerId;     // optional
  engine::Handle<engine::ui::Text> playerScore;  // optional
  engine::Handle<engine::ui::Text> playerBests;  // optional
  engine::Handle<engine::ui::Text> idNotice;     // optional: says the id was copied

  // The identifier's first 8 characters and "…" when it is longer than 12.
  static std::string ShortId(const std::string& id);
  // Puts the whole identifier on the clipboard.
  void CopyId();

  // Groups of three digits separated by commas, whatever the locale: 1234 is "1,234".
  static std::string GroupDigits(std::int64_t value);

 protected:
  void Start() override;
};
