/*
 * Builds the page where a way to play is picked. A table describes the five modes, and BuildSelect
 * turns each entry into a note whose click calls that entry's PlayStarter method. The starter also
 * gets handles to the group of notes, the spinner and the waiting text.
 */
#include <array>
#include <string>

#include "app/screens/screens.h"
#include "app/screens/widgets.h"
#include "core/back_button_phone.h"
#include "core/back_to_main_script.h"
#include "core/level_text_script.h"
#include "core/play_starter.h"
#include "engine/ui/image.h"
#include "multiplayer/nexa_connector.h"

namespace screens {

namespace {

using namespace notebook;

// One note of the page. The operation is a pointer to a PlayStarter method, so a mode needs no
// click code of its own.
struct ModeCard {
  const char* name;  // the button's operation
  const char* title;
  const char* titleKey;
  const char* detail;
  const char* detailKey;
  void (PlayStarter::*operation)();
  Color color;
  float tilt;
};

// The order here is the order on the page, from the top.
const std::array<ModeCard, 5> MODES{{
    {"StarTrainGame", "Training", "mode_train", "alone, against the clock", "mode_train_detail",
     &PlayStarter::StarTrainGame, YELLOW, -1.5f},
    {"StartPracticeGame", "Practice", "mode_practice", "no clock: learn at your pace",
     "mode_practice_detail", &PlayStarter::StartPracticeGame, Color::Hex(0xFFF4B8), 1},
    {"StartDailyGame", "Today's games", "mode_daily", "the same for everyone, once a day",
     "mode_daily_detail", &PlayStarter::StartDailyGame, BLUE, 1.5f},
    {"StartMatchGame", "Random match", "mode_match", "meet a player online", "mode_match_detail",
     &PlayStarter::StartMatchGame, MINT, 1},
    {"Start1vs1Game", "Play a friend", "mode_friend", "share a room code", "mode_friend_detail",
     &PlayStarter::Start1vs1Game, PINK, -1},
}};

// The level of the session, as a label with the level's colour.
void BuildLevelLabel(GameObject& page) {
  // The three labels lie on one another in the same rectangle, so they can be read only while one
  // is on; LevelTextScript gets a handle to each.
  GameObject& holder = MakeRect("LevelText", page, 120, 140, 300, 60);
  auto& script = holder.AddComponent<LevelTextScript>();
  const std::array<std::pair<const char*, const char*>, 3> names{
      {{"Baby", "level_baby"}, {"Student", "level_student"}, {"Genius", "level_genius"}}};
  // Runs parallel to `names`: the label at index 1, "Student", goes to script.student. Reordering
  // one list means reordering the other.
  std::array<Handle<GameObject>*, 3> slots{&script.baby, &script.student, &script.genius};
  for (std::size_t i = 0; i < names.size(); ++i) {
    ui::Text& label =
        MakeText(names[i].first, holder, {0, 0, 300, 60}, names[i].first, 40, names[i].second);
    label.color = RED;
    *slots[i] = label.gameObject().GetHandle();
  }
}

// A busy indicator: a ring of dots, turned by the mode selection while matchmaking starts.
GameObject& BuildSpinner(GameObject& page) {
  return MakeSpinnerRing("Spinner", page, 230, 760);
}

}  // namespace

void BuildSelect(engine::Scene) {
  GameObject& page = MakeScreen();
  MakeHeading(page, "Play", "select_title");
  BuildLevelLabel(page);

  GameObject& controller = GameObject::Create("PlayStarter");
  // No session outlives a match or a wait: arriving here gives the seat up.
  controller.AddComponent<NexaDestroyer>();
  auto& starter = controller.AddComponent<PlayStarter>();
  controller.AddComponent<BackButtonPhone>();
  auto& back = controller.AddComponent<BackToMainScript>();

  // One parent for all the notes, so the starter can reach them together through a single handle.
  GameObject& buttons = MakeRect("UIButtonsPlay", page, 0, 220, 540, 500);
  starter.UIButtonsPlay = buttons.GetHandle();
  for (std::size_t i = 0; i < MODES.size(); ++i) {
    const ModeCard& mode = MODES[i];
    // Steps of 100 for notes 96 high: the fifth starts at 400 and ends at 496, inside the group's
    // 500. A sixth would run from 720 to 816 on the page, into the spinner at 760.
    float y = static_cast<float>(i) * 100;
    // Made with an empty caption, because WriteNote puts the title and the detail on it.
    GameObject& note =
        MakeNoteButton(mode.name, buttons, {90, y, 360, 96}, mode.color, mode.tilt, "", 30);
    WriteNote(note, {mode.title, mode.titleKey, mode.detail, mode.detailKey}, 310, 36);
    OnClick(note, HandleOf(starter), mode.operation);
  }

  GameObject& spinner = BuildSpinner(page);
  starter.spinner = spinner.GetHandle();
  ui::Text& thinking = MakeText("Thinking", page, {60, 850, 420, 40}, "Getting ready...", 24,
                                "select_thinking", engine::FontFace::Plain);
  starter.thinking = thinking.gameObject().GetHandle();

  GameObject& backButton = MakeRoundButton("BackToMain", page, {40, 40, 64, 64}, "←", WHITE, 34);
  OnClick(backButton, HandleOf(back), &BackToMainScript::BackToMain);
  MakeMusicSwitch(page, 456, 40);
}

}  // namespace screens
