/*
 * Builds the main menu: three level cards, the account buttons, help, statistics and music
 * controls, the version line and a hidden quit dialog. The MainStarter component is made before
 * the widgets because their click handlers and its own fields are wired to each other by handle.
 * LevelPreloadScript gets handles to the level cards and to the quit dialog. Scenes that need
 * nothing from MainStarter are loaded straight from the click handler.
 */
#include <array>
#include <string>

#include "app/screens/screens.h"
#include "app/screens/widgets.h"
#include "core/achievement_toast.h"
#include "core/main_starter.h"
#include "core/rules/common.h"
#include "engine/core/scene_manager.h"
#include "engine/platform/application.h"
#include "engine/ui/image.h"
#include "engine/ui/toggle.h"
#include "multiplayer/nexa_connector.h"
#include "shell/back_key.h"
#include "shell/level_preload_script.h"
#include "shell/ui_version.h"

namespace screens {

namespace {

using namespace notebook;

// Constant data for one level's card. The plain texts travel with their localization keys, and
// name becomes the name of the card's object.
struct LevelCard {
  const char* name;  // the button's operation
  const char* title;
  const char* titleKey;
  const char* detail;
  const char* detailKey;
  Color color;
  float tilt;
};

// The order is a contract: an entry's position is the index passed to startGame and also picks the
// Level0 to Level2 slot. Reordering the entries would make a card start a different level.
constexpr std::array<LevelCard, 3> LEVELS{{
    {"StarBabyGame", "Baby", "level_baby", "6 tiles", "level_baby_detail", YELLOW, -2},
    {"StarStudentGame", "Student", "level_student", "6–8 tiles", "level_student_detail", MINT,
     1.5f},
    {"StarGeniusGame", "Genius", "level_genius", "10 tiles", "level_genius_detail", PINK, -1},
}};

// A level's post-it: a tap plays that level; the tick shows the level chosen last.
GameObject& BuildLevel(GameObject& page, const LevelCard& card, int index, MainStarter& starter) {
  // Cards start at y 200, 340 and 480. At 124 high they leave 16 units between them, and the last
  // ends at 604, above the account buttons at 640.
  float y = 200 + static_cast<float>(index) * 140;
  GameObject& note =
      MakeNoteButton(card.name, page, {110, y, 320, 124}, card.color, card.tilt, "", 30);
  // The note is made with an empty label because its two texts, title and detail, are written
  // here.
  WriteNote(note, {card.title, card.titleKey, card.detail, card.detailKey}, 230, 48);

  GameObject& box = MakeRect("Chosen", note, 256, 38, 48, 48);
  auto& boxFace = box.AddComponent<ui::Image>();
  boxFace.shape = ui::ImageShape::Circle;
  boxFace.color = WHITE.WithAlpha(0.8f);
  ui::Text& tick = MakeLabel("Tick", box, {0, 0, 48, 48}, "✓", 34, engine::FontFace::Plain,
                             engine::TextAlign::MiddleCenter);
  tick.color = GREEN;
  // This toggle is a display, not a control: it drives the tick's visibility but takes no input.
  // It is made non-interactable and its disc ignores raycasts, so that a tap there is meant for
  // the card beneath.
  auto& toggle = box.AddComponent<ui::Toggle>();
  toggle.graphic = HandleOf<ui::Graphic>(tick);
  toggle.SetInteractable(false);
  boxFace.raycastTarget = false;

  Handle<MainStarter> target = HandleOf(starter);
  // The handle is resolved at the moment of the tap, so a starter that is gone by then makes the
  // tap do nothing.
  OnClick(note, [target, index] {
    if (MainStarter* s = target.Get()) s->startGame(index);
  });
  return note;
}

// Wires the account buttons to the starter. "Sign in" and "Signed in" fill the same rectangle, so
// they are to be shown one at a time; the starter receives both handles to switch between them.
void BuildAccount(GameObject& page, MainStarter& starter) {
  Handle<MainStarter> target = HandleOf(starter);
  GameObject& login = MakeNoteButton("ManualLogin", page, {70, 640, 190, 64}, BLUE, -1.5f,
                                     "Sign in", 26, "main_sign_in");
  OnClick(login, target, &MainStarter::ManualLogin);
  starter.gpgLogin = login.GetHandle();

  GameObject& logged = MakeRect("SignedIn", page, 70, 640, 190, 64);
  MakeText("Label", logged, {0, 0, 190, 64}, "✓ Signed in", 24, "main_signed_in",
           engine::FontFace::Plain)
      .color = GREEN;
  // Starts hidden, which leaves the sign-in button as the initial state.
  logged.SetActive(false);
  starter.gpgLogged = logged.GetHandle();

  GameObject& scores = MakeNoteButton("ShowLeaderboards", page, {280, 640, 190, 64}, BLUE, 1,
                                      "Scores", 26, "main_scores");
  OnClick(scores, target, &MainStarter::ShowLeaderboards);
  GameObject& trophies = MakeNoteButton("ShowAchievements", page, {280, 720, 190, 64}, BLUE, -1,
                                        "Trophies", 26, "main_trophies");
  OnClick(trophies, target, &MainStarter::ShowAchievements);
  GameObject& profile = MakeNoteButton("StartPlayerInfo", page, {70, 720, 190, 64}, BLUE, 2,
                                       "Profile", 26, "main_profile");
  OnClick(profile, [] { engine::SceneManager::Current().LoadScene(Common::SCENE_PLAYERINFO); });
}

// Asked on the back key before the app quits; the back key again keeps it open.
GameObject& BuildQuitDialog(GameObject& page) {
  // The veil is the dialog's root, so switching this one object shows or hides the card and its
  // buttons together.
  GameObject& dialog = MakeVeil("QuitDialog", page, 0.4f);
  GameObject& card = MakeRect("Card", dialog, 70, 350, 400, 220);
  MakeCard(card, PAPER, 0.06f, 4, 0.25f);
  MakeText("Question", card, {20, 30, 360, 60}, "Quit Tallino?", 36, "main_quit_question");
  Handle<GameObject> target = dialog.GetHandle();
  // One closure serves both the back key layer and the Stay button, so both ways of declining act
  // alike. It hides the dialog instead of destroying it, which lets the same object be shown
  // again.
  auto hide = [target] {
    if (GameObject* d = target.Get()) d->SetActive(false);
  };
  dialog.AddComponent<BackKeyLayer>().close = hide;
  GameObject& quit =
      MakeNoteButton("QuitYes", card, {30, 116, 160, 72}, PINK, -1, "Quit", 30, "main_quit");
  OnClick(quit, [] { engine::Application::Quit(); });
  GameObject& stay =
      MakeNoteButton("QuitNo", card, {210, 116, 160, 72}, MINT, 1, "Stay", 30, "main_stay");
  OnClick(stay, hide);
  // Hidden only once everything is attached; the caller hands the returned object to the preload
  // script.
  dialog.SetActive(false);
  return dialog;
}

}  // namespace

// Creates the menu object before the page's controls, since BuildLevel and BuildAccount need a
// live starter.
void BuildMain(engine::Scene) {
  GameObject& page = MakeScreen();
  MakeHeading(page, "Tallino", {});
  MakeText("Subtitle", page, {40, 120, 460, 40}, "Pick your level", 28, "main_pick_level",
           engine::FontFace::Plain)
      .color = INK.WithAlpha(0.7f);

  GameObject& menu = GameObject::Create("MainStarter");
  // No session outlives a match or a wait: arriving here gives the seat up.
  menu.AddComponent<NexaDestroyer>();
  auto& starter = menu.AddComponent<MainStarter>();
  auto& preload = menu.AddComponent<LevelPreloadScript>();
  // Pointers to the script's fields let the loop below fill them by index: card 0 goes to Level0,
  // card 2 to Level2.
  std::array<Handle<GameObject>*, 3> levelSlots{&preload.Level0, &preload.Level1, &preload.Level2};
  for (int i = 0; i < 3; ++i) {
    GameObject& note = BuildLevel(page, LEVELS[static_cast<std::size_t>(i)], i, starter);
    *levelSlots[static_cast<std::size_t>(i)] = note.GetHandle();
  }

  GameObject& help = MakeRoundButton("StartHelp", page, {456, 40, 64, 64}, "?", WHITE, 34);
  OnClick(help, HandleOf(starter), &MainStarter::StartHelp);
  MakeMusicSwitch(page, 56, 40);
  // The daily record: streaks, figures per level and the solve times, drawn as three bars.
  GameObject& stats = MakeRoundButton("StartStatistics", page, {376, 40, 64, 64}, "", WHITE);
  // The bars share a baseline at y 47, so a height of 12 starts at 35 and one of 30 at 17. At 8
  // wide and 11 apart they run from x 17 to 47, centred in the 64-unit button.
  const std::array<float, 3> heights{12, 22, 30};
  for (std::size_t i = 0; i < heights.size(); ++i) {
    GameObject& bar = MakeRect("Bar" + std::to_string(i), stats, 17 + static_cast<float>(i) * 11,
                               47 - heights[i], 8, heights[i]);
    auto& face = bar.AddComponent<ui::Image>();
    face.color = i == 2 ? GREEN : INK.WithAlpha(0.75f);
    // The bars lie on top of the button and must not catch the tap meant for it.
    face.raycastTarget = false;
  }
  OnClick(stats, [] { engine::SceneManager::Current().LoadScene(Common::SCENE_STATISTICS); });
  BuildAccount(page, starter);

  // Above the tallest banner (90 units, wide windows), read as a version line.
  MakeText("VersionCaption", page, {120, 800, 146, 26}, "version", 16, "main_version",
           engine::FontFace::Plain, engine::TextAlign::MiddleRight)
      .color = INK.WithAlpha(0.45f);
  // Left-aligned from x 272, while the caption is right-aligned up to 266, so the two read as one
  // line with a 6-unit gap whatever their lengths. The text is empty here and UIVersion is put on
  // the same object.
  ui::Text& version = MakeText("Version", page, {272, 800, 146, 26}, "", 16, {},
                               engine::FontFace::Plain, engine::TextAlign::MiddleLeft);
  version.color = INK.WithAlpha(0.45f);
  version.gameObject().AddComponent<UIVersion>();
  preload.QuitDialog = BuildQuitDialog(page).GetHandle();
  // The top holds the title and its buttons: a trophy's note shows in the gap above the banner,
  // over the version line alone.
  GameObject::Create("AchievementSpot").AddComponent<AchievementToastSpot>();
}

}  // namespace screens
