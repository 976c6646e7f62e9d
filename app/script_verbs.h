#pragma once

namespace engine {
class ScriptDriver;
}

// The game's verbs for the script driver, beside the standard ones:
//   tap-tile TEXT                 taps the first enabled, untaken tile showing TEXT
//   solve [TAPS]                  taps the rest of a true arrangement of the game on screen (at
//                                 most TAPS tiles of it)
//   answer-wrong                  types all the tiles of the game on screen in a false order
//   solve-typed                   types a true arrangement of the game on screen, key by key
//   type-keys TEXT                types TEXT with nothing focused, as keys of a keyboard
//   expect-score N                the player's score in the current match
//   expect-solution-entry I TEXT  the text of entry I (0..28) of the solution list
//   expect-clipboard-line I TEXT  line I (from 0) of the clipboard's text
//   expect-lit TEXT               the tiles whose hint light is on show TEXT (blank-separated)
//   expect-coach TEXT             the first game's coach says TEXT (as written, before wrapping)
void RegisterGameVerbs(engine::ScriptDriver& driver);
