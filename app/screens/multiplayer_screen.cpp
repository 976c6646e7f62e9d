#include "app/screens/fit_text.h"
#include "app/screens/screens.h"
#include "app/screens/widgets.h"
#include "core/back_button_phone.h"
#include "core/back_to_main_script.h"

namespace screens {

// Until the session service is in, the match buttons lead here: a page that says so and the way
// back, so a tap never seems to do nothing.
void BuildMultiplayer(engine::Scene) {
  using namespace notebook;
  GameObject& page = MakeScreen();
  MakeHeading(page, "Matches", "matches_title");
  ui::Text& words =
      MakeText("Status", page, {70, 300, 400, 160},
               "Matches against other players are not open yet. Train meanwhile: every round "
               "counts on your scores.",
               26, "matches_not_open", engine::FontFace::Plain, engine::TextAlign::UpperLeft);
  words.gameObject().AddComponent<FitText>().wrap = true;

  GameObject& controller = GameObject::Create("MultiplayerScreen");
  controller.AddComponent<BackButtonPhone>();
  auto& back = controller.AddComponent<BackToMainScript>();
  GameObject& backButton = MakeRoundButton("BackToSelect", page, {40, 40, 64, 64}, "←", WHITE, 34);
  Handle<BackToMainScript> target = HandleOf(back);
  OnClick(backButton, [target] {
    if (BackToMainScript* script = target.Get()) script->BackToSelect(false);
  });
  GameObject& train = MakeNoteButton("BackToSelectNote", page, {150, 520, 240, 90}, YELLOW, -1.5f,
                                     "Back", 34, "matches_back");
  OnClick(train, [target] {
    if (BackToMainScript* script = target.Get()) script->BackToSelect(false);
  });
}

}  // namespace screens
