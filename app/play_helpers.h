#pragma once

#include <optional>
#include <string_view>

#include "core/rules/tokens.h"

class GameUIManager;
class PostIt;

// What the script verbs and the bot need to read the play screen and tap its tiles.
namespace play {

// The play screen of the loaded scene, or null.
GameUIManager* Screen();
// The first enabled, untaken tile showing `text` (its display form), or null.
PostIt* FreeTile(GameUIManager& screen, std::string_view text);
// The tile holding this token among the enabled, untaken ones, or null.
PostIt* FreeTile(GameUIManager& screen, int token);
// The tokens of the enabled tiles, in layout order.
TokenList TileTokens(GameUIManager& screen);
// The tokens taken so far for the game on screen, without the "=".
TokenList TakenTokens();
// A true order of the game on screen that starts with the tiles already taken, or nothing.
std::optional<TokenList> Arrangement(GameUIManager& screen);
// The local player's score in the current match (0 without one).
int PlayerScore();

}  // namespace play
