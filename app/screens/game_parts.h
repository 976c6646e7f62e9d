#pragma once

#include "app/screens/widgets.h"

class GameUIManager;
class KeyboardPlay;

// The pieces of the play screen, each built into the page and wired to the play screen's
// controller. Kept apart from the screen's outline so each stays small.
namespace screens::game {

// The ten post-its in two rows of five, with their tap sound.
void BuildTiles(GameObject& page, GameUIManager& controller);
// The round timer in its pill, red and beeping in the last seconds.
void BuildTimer(GameObject& page, GameUIManager& controller);
// The score panel: the player's counter, and in a match the opponent's.
void BuildScores(GameObject& page, bool match);
// The solution line on its ruled line (swipe it to start over) and the effect that copies it.
void BuildSolutionLine(GameObject& page, GameUIManager& controller);
// Under the line: the digits typed that wait for the next key, and how to take them now.
void BuildTypedNumber(GameObject& page, KeyboardPlay& keyboard);
// The column of 29 ruled entries that fills bottom-up as games are solved.
void BuildSolutionList(GameObject& page, GameUIManager& controller);
// The result card that slides down at the end: picture, stars, rays, confetti, the way out.
void BuildResult(GameObject& page, GameUIManager& controller);
// The dialog that asks before leaving a round with the back key.
void BuildExitDialog(GameObject& page, GameUIManager& controller);

}  // namespace screens::game
