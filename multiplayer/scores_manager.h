#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/ui/text.h"

class Score;
class TimeoutText;

// The score panel of the play screen: both scores, the opponent's name and the result. What the
// match asks of it through the flags shows on the panel's next frame.
class ScoresManager final : public engine::Behaviour {
 public:
  engine::Handle<Score> ScorePlayerGame;
  engine::Handle<Score> ScoreOpponentGame;  // none in training
  engine::Handle<engine::ui::Text> ScoreOpponentNameTimeout;
  engine::Handle<TimeoutText> WinnerText;
  engine::Handle<engine::ui::Text> playerScoreText;
  engine::Handle<engine::ui::Text> opponentScoreText;
  bool WinnerToDo = false;
  bool LooserToDo = false;
  bool OpponentOfflineToDo = false;

  void UpdateScores(int playerScore, int opponentScore);
  void WinnerCheck(bool playerIsWinner);
  void OpponentOffline() { OpponentOfflineToDo = true; }
  // Shows the manager's opponent name: the name may arrive after the panel started.
  void ShowOpponentName();

 protected:
  void Start() override;
  void Update() override;
};
