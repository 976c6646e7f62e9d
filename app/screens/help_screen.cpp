/*
 * Builds the how-to-play page: five numbered steps, a row of sample tiles with its solution under
 * step 1, and a button that replays the first game. Each step is a pair of texts, a red number and
 * wrapped words, placed at fixed heights, so a longer step must still end above the next one's y.
 * A separate controller object carries the ways back to the main screen.
 */
#include <array>
#include <string>

#include "app/screens/fit_text.h"
#include "app/screens/screens.h"
#include "app/screens/widgets.h"
#include "core/back_button_phone.h"
#include "core/back_to_main_script.h"
#include "core/first_game.h"
#include "engine/ui/image.h"

namespace screens {

namespace {

using namespace notebook;

// A row of small post-its that spell an example, as the tiles do in a round.
void BuildTiles(GameObject& parent, std::string_view name, float x, float y,
                std::initializer_list<const char*> tokens, bool faded = false) {
  // Each note is 50 wide and starts 58 after the one before, so six tokens cover 5 * 58 + 50 = 340
  // of the row's 400 units; a seventh would end at 398 and an eighth would overrun.
  GameObject& row = MakeRect(std::string(name), parent, x, y, 400, 56);
  float left = 0;
  int i = 0;
  for (const char* token : tokens) {
    std::string_view sign = token;
    // Only these four signs count as operators; any other token, "=" included, gets the yellow of
    // a number.
    bool op = sign == "+" || sign == "-" || sign == "\u00D7" || sign == "\u00F7";
    GameObject& note = MakePostIt("Tile" + std::to_string(i), row, {left, 0, 50, 50},
                                  op ? BLUE : YELLOW, (i % 2 == 0 ? -2.f : 2.f), token);
    if (faded) note.GetComponent<ui::Image>()->color = WHITE.WithAlpha(0.25f);
    left += 58;
    ++i;
  }
}

// The words start at x 100 and with the default width end at 510. Both object names take the
// number, so it should differ between steps on a page.
ui::Text& Step(GameObject& page, int number, float y, std::string_view text, std::string key,
               float width = 410) {
  MakeText("Step" + std::to_string(number), page, {56, y, 40, 44}, std::to_string(number) + ".", 34)
      .color = RED;
  ui::Text& words = MakeText("StepText" + std::to_string(number), page, {100, y, width, 110}, text,
                             22, key, engine::FontFace::Plain, engine::TextAlign::UpperLeft);
  words.gameObject().AddComponent<FitText>().wrap = true;
  return words;
}

}  // namespace

void BuildHelp(engine::Scene) {
  GameObject& page = MakeScreen();
  MakeHeading(page, "How to play", "help_title");

  Step(page, 1, 140,
       "The tiles hold an equation, shuffled. Tap them in the order of a true one: the last tile "
       "is the result.",
       "help_step1");
  BuildTiles(page, "Shuffled", 100, 240, {"4", "11", "\u00D7", "3", "2", "+"});
  MakeText("Arrow", page, {100, 292, 350, 36}, "↓", 32, {}, engine::FontFace::Plain);
  MakeText("Line", page, {100, 322, 350, 56}, "3+4\u00D72=11", 44);

  Step(page, 2, 392,
       "With one tile left the = comes by itself. Any true order counts: 2\u00D74+3=11 is right "
       "too.",
       "help_step2");
  Step(page, 3, 474,
       "A right answer scores by the time left, more at Student and Genius. A wrong one costs a "
       "fifth of your last points.",
       "help_step3");
  // The arrow it speaks of stands beside the words, clear of their lines in every language.
  Step(page, 4, 580, "Tap the round arrow, or swipe the line sideways, to start a game over.",
       "help_step4", 320);
  // No click handler is attached, so this is a picture of the arrow, not a control. Step 4 is
  // narrowed to 320 and ends at x 420, which leaves 20 units before it.
  MakeRoundButton("ResetSample", page, {440, 588, 60, 60}, "↻", WHITE, 34);
  Step(page, 5, 702,
       "Keyboard: type the numbers and + - * /; Space or Enter takes a waiting number. "
       "Backspace starts over, H gives a hint, Esc goes back.",
       "help_step5");

  // The first game again, walked through tile by tile; above the tallest banner (90 units).
  GameObject& again = MakeNoteButton("PlayFirstGame", page, {130, 812, 280, 54}, MINT, -1,
                                     "Try the first game", 26, "help_first_game");
  OnClick(again, [] { FirstGame::Begin(); });

  // The back key component and the script behind the on-screen arrow share this object; the arrow
  // holds the script by handle.
  GameObject& controller = GameObject::Create("HelpScreen");
  controller.AddComponent<BackButtonPhone>();
  auto& back = controller.AddComponent<BackToMainScript>();
  GameObject& backButton = MakeRoundButton("BackToMain", page, {40, 40, 64, 64}, "←", WHITE, 34);
  OnClick(backButton, HandleOf(back), &BackToMainScript::BackToMain);
}

}  // namespace screens
