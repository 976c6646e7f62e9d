#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

// On the match's result card: says that the opponent left ("NAME left the match") or that the
// server went away, and then takes the rematch away, since nobody is there to accept it. A
// friend who left to wait in the room for a rematch is said so, and the rematch stays. A host
// that holds the session for an opponent still playing says it waits, and keeps the ways out
// shut until then. Against a shared games service, a result the relay could not carry to its
// end is said not to be ranked.
class MatchEndNotice final : public engine::Behaviour {
 public:
  engine::Handle<engine::ui::Text> line;
  engine::Handle<engine::GameObject> rematch;
  engine::Handle<engine::ui::Button> exit;

  // What the line says in the current network state; empty while the opponent is there.
  static std::string Text();

 protected:
  void Update() override;

 private:
  std::string shown_;
  bool exitHeld_ = false;
};
