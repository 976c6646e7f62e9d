#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/ui/text.h"

class GameUIManager;

// Plays the tiles from the keyboard: a typed digit or operator takes the first enabled,
// untaken tile showing it ("x" and "*" for times, "/" and ":" for division); Backspace starts
// the game over. No Enter is needed; Enter, a blank or "=" only settle a waiting number.
//
// Numbers of several digits: the digits typed so far wait while a longer number on screen
// still starts with them (with 1 and 12 on screen, "1" waits). The next key settles it: a digit
// that still fits goes on, anything else takes the number typed so far first. Without a next
// key, the number typed so far is taken after `settleSeconds`.
class KeyboardPlay final : public engine::Behaviour {
 public:
  engine::Handle<GameUIManager> game;
  // Shown while digits wait, with `pendingNumber` reading them: the player sees what the next
  // digit would add to.
  engine::Handle<engine::GameObject> pendingPanel;
  engine::Handle<engine::ui::Text> pendingNumber;
  float settleSeconds = 0.6f;  // real time

  // Feeds typed text as the frame's input does (for scripts and tests).
  void Type(std::string_view text);
  // The digits waiting for the next key.
  const std::string& Pending() const { return pending_; }

 protected:
  void Update() override;

 private:
  void TypeDigit(char digit);
  void TypeOperator(const char* shown);
  // Takes the pending number if a tile shows it; clears it either way.
  void Settle();
  bool AnyTileStartsWith(const std::string& prefix, bool longerOnly) const;
  void Take(const std::string& shown);
  void ShowPending();

  std::string pending_;
  std::string shownPending_;
  double pendingSince_ = 0;
};
