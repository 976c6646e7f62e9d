#pragma once

#include <string>
#include <vector>

#include "core/rules/tokens.h"
#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/event.h"
#include "engine/ui/text.h"

class GameUIManager;

// The first game's coach on the play screen: lights the next tile of a true order that goes on
// from the tiles taken and says in one line what to do; once the game is solved it says so and
// shows the way on. Skip, the way on and the back key all end the first game in "Main".
class FirstGameCoach final : public engine::Behaviour {
 public:
  // What the line says next, in order of the game.
  enum class Step {
    Start,   // nothing taken yet: a number first
    Sign,    // an operator comes next
    Number,  // a number, not the last
    Result,  // the last tile, after the "=" that came by itself
    Stuck,   // the tiles taken lead to no true equation
    Solved,  // the round is over: the game was solved
  };

  engine::Handle<GameUIManager> game;
  engine::Handle<engine::ui::Text> line;
  // Shown while the game is on, and once it is solved.
  engine::Handle<engine::GameObject> skip;
  engine::Handle<engine::GameObject> onward;
  // Hidden once solved, where the way on shows.
  engine::Handle<engine::GameObject> reset;

  // The order to light while the tiles taken follow it (EQUAL ignored); any other true order
  // the player starts is followed too.
  TokenList order;

  // The step for the tiles on screen and the tokens taken so far (EQUAL ignored), `preferred`
  // first while they follow it; the next token of a true order goes to `next` when there is one.
  static Step StepFor(const TokenList& tiles, const TokenList& taken, const TokenList& preferred,
                      int* next);
  // The step's line in the screens' language, with the next tile's sign in it.
  static std::string Line(Step step, int next);

  Step CurrentStep() const { return step_; }
  // The line as the coach last wrote it, before the line wraps it.
  const std::string& LineText() const { return lineText_; }

 protected:
  void Start() override;
  void Update() override;

 private:
  void Coach();

  std::vector<engine::Subscription> subscriptions_;
  Step step_ = Step::Start;
  std::string lineText_;
  bool dirty_ = true;
};
