#pragma once

#include <optional>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "multiplayer/multiplayer_manager.h"
#include "services/games_service.h"

// On the match's result card: says that the opponent left ("NAME left the match") or that the
// server went away, and then takes the rematch away, since nobody is there to accept it. A
// friend who left to wait in the room for a rematch is said so, and the rematch stays. A host
// that holds the session for an opponent still playing says it waits, and keeps the ways out
// shut until then. Against a shared games service, a result the relay could not carry to its
// end is said not to be ranked, whether the device saw its score go nowhere or the service
// answered so; a result the service refused for another reason is said not to be ranked too.
class MatchEndNotice final : public engine::Behaviour {
 public:
  engine::Handle<engine::ui::Text> line;
  engine::Handle<engine::GameObject> rematch;
  engine::Handle<engine::ui::Button> exit;

  // What the card knows of the match's end.
  struct Situation {
    MultiplayerManager::NetworkState state = MultiplayerManager::NetworkState::Waiting;
    std::string opponent;
    bool holds = false;  // this host keeps the session for the opponent still playing
    bool opponentWantsRematch = false;
    bool shared = false;     // the games service is one all players share, which ranks matches
    bool scoreLost = false;  // the player's round is over, a running score never went out
    std::optional<MatchAnswer> answer;  // the service's answer to the result, once it came

    // The final score never reached the relay, so the service cannot count the result.
    bool Uncarried() const { return shared && (scoreLost || answer == MatchAnswer::NotCarried); }
    // The service refused the result for good, for another reason.
    bool Refused() const { return shared && answer == MatchAnswer::Refused; }
    bool NotRanked() const { return Uncarried() || Refused(); }
  };
  // The situation now, from the match manager and the games service.
  static Situation Current();
  // The line for that situation; empty while the opponent is there and nothing is to be said.
  static std::string Line(const Situation& situation);
  // The current situation's line.
  static std::string Text() { return Line(Current()); }

 protected:
  void Update() override;

 private:
  std::string shown_;
  bool exitHeld_ = false;
};
