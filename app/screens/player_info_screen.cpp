/*
 * Builds the profile page: player id, points and best rounds, a name field, three reading choices,
 * the daily streaks and the account of the games service. BuildPlayerInfo lays the blocks out from
 * top to bottom and keeps most of the scripts on a controller object apart from the page. The
 * builders give those scripts handles to the texts and buttons made here, so a value starts blank
 * or at "0" until its script writes it. Callbacks into the scripts go through handles too, since a
 * click or an edit arrives long after the builder has returned.
 */
#include <string>

#include "app/screens/fit_text.h"
#include "app/screens/screens.h"
#include "app/screens/widgets.h"
#include "core/back_button_phone.h"
#include "core/back_to_main_script.h"
#include "core/rules/common.h"
#include "core/statistics_view.h"
#include "engine/core/scene_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/toggle.h"
#include "services/account_panel.h"
#include "shell/display_settings.h"
#include "shell/input_field_manager.h"
#include "shell/name_validator_api.h"
#include "shell/player_info_manager.h"
#include "shell/toggle_key.h"
#include "transitions/motion_settings.h"

namespace screens {

namespace {

using namespace notebook;

// A captioned value, 80 high: the caption takes 30 from y and the value the next 50, so a field at
// 170 ends at 250, where the next one begins. The returned text is the value, not the caption, for
// the caller to hand to a script.
ui::Text& Field(GameObject& page, std::string name, float y, std::string_view caption,
                std::string_view key, float valueSize) {
  MakeText(name + "Caption", page, {60, y, 420, 30}, caption, 22, key, engine::FontFace::Plain,
           engine::TextAlign::MiddleLeft)
      .color = INK.WithAlpha(0.6f);
  // The name is moved only here, after the caption has made its own copy; the other way round the
  // caption would lose its prefix.
  return MakeText(std::move(name), page, {60, y + 30, 440, 50}, "", valueSize, {},
                  engine::FontFace::Display, engine::TextAlign::MiddleLeft);
}

// The name field: a card with an underline, the caret of the engine's text field and a hint.
void BuildNameField(GameObject& page) {
  // The field spans x from 60 to 480, and the mark beside it starts at 486.
  MakeText("NameCaption", page, {60, 420, 420, 30}, "Your name", 22, "profile_name",
           engine::FontFace::Plain, engine::TextAlign::MiddleLeft)
      .color = INK.WithAlpha(0.6f);
  GameObject& object = MakeTextField("NameField", page, {60, 454, 420, 70}, 34, "Type your name",
                                     "profile_name_hint", 30);
  // A child of the field, so its place counts from the field's corner: 14 + 392 = 406 leaves the
  // same margin of 14 on both sides of the 420.
  GameObject& underline = MakeRect("Underline", object, 14, 56, 392, 2);
  auto& line = underline.AddComponent<ui::Image>();
  line.color = INK.WithAlpha(0.5f);
  // Keeps the line out of pointer hits, so a tap on it still goes to the field.
  line.raycastTarget = false;
  // Taken without a null check: MakeTextField has to have put an InputField on the object it
  // returns.
  auto& field = *object.GetComponent<ui::InputField>();
  auto& validator = object.AddComponent<NameValidatorAPI>();
  auto& manager = object.AddComponent<InputFieldManager>();
  Handle<InputFieldManager> saver = HandleOf(manager);
  // Saving waits for the end of the edit, while the check below runs at every change. Neither
  // passes the text on, so both scripts have to get it for themselves.
  field.onEndEdit.Add([saver](const std::string&) {
    if (InputFieldManager* m = saver.Get()) m->OnTextSubmitted();
  });
  Handle<NameValidatorAPI> checker = HandleOf(validator);
  field.onValueChanged.Add([checker](const std::string&) {
    if (NameValidatorAPI* v = checker.Get()) v->OnTextEdit();
  });

  // Good and Chill lie on the same 40 by 40 spot, so one of them at a time should be on. The page
  // opens with Good showing and Chill off; the validator gets both handles.
  GameObject& good = MakeRect("Good", page, 486, 470, 40, 40);
  MakeLabel("Mark", good, {0, 0, 40, 40}, "✓", 30, engine::FontFace::Plain,
            engine::TextAlign::MiddleCenter)
      .color = GREEN;
  GameObject& chill = MakeRect("Chill", page, 486, 470, 40, 40);
  MakeLabel("Mark", chill, {0, 0, 40, 40}, "…", 30, engine::FontFace::Plain,
            engine::TextAlign::MiddleCenter);
  chill.SetActive(false);
  validator.good = good.GetHandle();
  validator.chill = chill.GetHandle();
  MakeText("NameNote", page, {60, 530, 440, 30}, "Press Enter to keep it", 20, "profile_name_note",
           engine::FontFace::Plain, engine::TextAlign::MiddleLeft)
      .color = INK.WithAlpha(0.5f);
}

// A tick box stored at once when flipped, by a click or by its key.
GameObject& MakeTickBox(GameObject& page, std::string name, Rect at, bool on, engine::Key key,
                        void (*store)(bool)) {
  // `on` is the stored setting as the page opens. `store` is a plain function pointer, so the
  // callback can keep it after this call without owning anything.
  GameObject& box = MakeRect(std::move(name), page, at.x, at.y, at.width, at.height);
  auto& face = box.AddComponent<ui::Image>();
  face.shape = ui::ImageShape::RoundedRect;
  face.cornerRadius = 0.2f;
  face.color = WHITE;
  face.shadowOffset = {2, -3};
  face.shadowColor = Color{0, 0, 0, 0.15f};
  ui::Text& tick = MakeLabel("Tick", box, {0, 0, at.width, at.height}, "✓", 30,
                             engine::FontFace::Plain, engine::TextAlign::MiddleCenter);
  tick.color = GREEN;
  // The tick shows by its presence, so a script sees the state as a player does.
  tick.gameObject().SetActive(on);
  auto& toggle = box.AddComponent<ui::Toggle>();
  toggle.targetGraphic = HandleOf<ui::Graphic>(face);
  // Set without notifying, as opening the page is no choice by the player and must not write the
  // setting. The tick was therefore set from the same `on` by hand; the two must agree, since the
  // callback runs only on a change.
  toggle.SetIsOnWithoutNotify(on);
  Handle<GameObject> mark = tick.gameObject().GetHandle();
  // Captures by value, because the parameters end with this call. The setting is stored even if
  // the tick's object is gone.
  toggle.onValueChanged.Add([mark, store](bool value) {
    if (GameObject* shown = mark.Get()) shown->SetActive(value);
    store(value);
  });
  box.AddComponent<ToggleKey>().key = key;
  return box;
}

// The reading choices, each a tick box with its caption (and its key: M, T, C): reduce motion,
// larger text, high-contrast tiles.
void BuildReadingChoices(GameObject& page) {
  // The current setting goes in as the starting state and its setter as the store, so the box
  // needs no script of its own on this page.
  MakeTickBox(page, "ReduceMotion", {60, 572, 44, 44}, MotionSettings::Reduced(), engine::Key::M,
              &MotionSettings::SetReduced);
  MakeText("ReduceMotionCaption", page, {116, 568, 384, 30}, "Reduce motion", 26,
           "profile_reduce_motion", engine::FontFace::Display, engine::TextAlign::MiddleLeft);
  MakeText("ReduceMotionNote", page, {116, 598, 384, 22}, "Fades instead of page turns", 17,
           "profile_reduce_motion_note", engine::FontFace::Plain, engine::TextAlign::MiddleLeft)
      .color = INK.WithAlpha(0.5f);
  // Two choices share this row: the first caption runs from 112 to 276 and the second box starts
  // at 284. That leaves each caption about 165 wide, hence the wrapping FitText on both.
  MakeTickBox(page, "LargerText", {60, 630, 44, 44}, DisplaySettings::LargerText(), engine::Key::T,
              &DisplaySettings::SetLargerText);
  MakeText("LargerTextCaption", page, {112, 628, 164, 50}, "Larger text", 22, "profile_larger_text",
           engine::FontFace::Display, engine::TextAlign::MiddleLeft)
      .gameObject()
      .AddComponent<FitText>()
      .wrap = true;
  MakeTickBox(page, "HighContrast", {284, 630, 44, 44}, DisplaySettings::HighContrast(),
              engine::Key::C, &DisplaySettings::SetHighContrast);
  MakeText("HighContrastCaption", page, {336, 628, 168, 50}, "High-contrast tiles", 22,
           "profile_high_contrast", engine::FontFace::Display, engine::TextAlign::MiddleLeft)
      .gameObject()
      .AddComponent<FitText>()
      .wrap = true;
}

// The day's rounds in short: the streaks from the daily service, and the way to the whole
// statistics.
void BuildDailyStreaks(GameObject& page) {
  MakeText("DailyCaption", page, {60, 684, 420, 30}, "Today's games: streak", 22,
           "profile_daily_streak", engine::FontFace::Plain, engine::TextAlign::MiddleLeft)
      .color = INK.WithAlpha(0.6f);
  // Holds the script only; the texts it fills belong to the page. Just the two streak fields are
  // set here, so StatisticsView has to do with the others left unset.
  GameObject& holder = GameObject::Create("ProfileStatistics");
  auto& view = holder.AddComponent<StatisticsView>();
  view.currentStreak = HandleOf(MakeText("DailyStreak", page, {60, 712, 70, 56}, "0", 40, {},
                                         engine::FontFace::Display, engine::TextAlign::MiddleLeft));
  MakeText("DailyLongestCaption", page, {134, 712, 80, 56}, "best", 22, "profile_daily_best",
           engine::FontFace::Plain, engine::TextAlign::MiddleRight)
      .color = INK.WithAlpha(0.6f);
  view.longestStreak = HandleOf(MakeText("DailyLongest", page, {222, 712, 70, 56}, "0", 40, {},
                                         engine::FontFace::Display, engine::TextAlign::MiddleLeft));
  GameObject& more = MakeNoteButton("ProfileStatisticsButton", page, {316, 708, 184, 64}, BLUE,
                                    1.5f, "Statistics", 26, "stats_title");
  OnClick(more, [] { engine::SceneManager::Current().LoadScene(Common::SCENE_STATISTICS); });
}

// The shared games service's account: who is signed in, Rename and Another device (or Sign in).
void BuildAccount(GameObject& page, GameObject& controller) {
  // Children are placed from the panel's corner, so a button at 62 stands at 784 + 62 = 846 on the
  // page.
  GameObject& panel = MakeRect("Account", page, 0, 784, 540, 124);
  MakeText("AccountCaption", panel, {60, 0, 420, 24}, "Shared boards", 18, "profile_shared",
           engine::FontFace::Plain, engine::TextAlign::MiddleLeft)
      .color = INK.WithAlpha(0.6f);
  ui::Text& who = MakeText("AccountName", panel, {60, 22, 440, 36}, "", 26, {},
                           engine::FontFace::Display, engine::TextAlign::MiddleLeft);
  who.gameObject().AddComponent<FitText>();
  // The script sits on the controller, outside the panel it holds a handle to, so switching the
  // panel off leaves the script's own object on.
  auto& account = controller.AddComponent<AccountPanel>();
  account.panel = panel.GetHandle();
  account.who = HandleOf(who);
  Handle<AccountPanel> target = HandleOf(account);
  GameObject& rename = MakeNoteButton("Rename", panel, {60, 62, 190, 60}, YELLOW, -1.5f, "Rename",
                                      26, "profile_rename");
  OnClick(rename, target, &AccountPanel::Rename);
  account.rename = rename.GetHandle();
  GameObject& device = MakeNoteButton("AnotherDevice", panel, {270, 62, 230, 60}, MINT, 1.5f,
                                      "Another device", 24, "profile_another_device");
  OnClick(device, target, &AccountPanel::AnotherDevice);
  account.device = device.GetHandle();
  // Sign in takes the very place of Rename, so the two must not show together. AccountPanel has
  // the handles of all three buttons to switch them.
  GameObject& signIn = MakeNoteButton("AccountSignIn", panel, {60, 62, 190, 60}, BLUE, -1.5f,
                                      "Sign in", 26, "profile_sign_in");
  OnClick(signIn, target, &AccountPanel::SignIn);
  account.signIn = signIn.GetHandle();
}

}  // namespace

// The scene argument is unused. The controller is made before BuildAccount, which adds its script
// to it.
void BuildPlayerInfo(engine::Scene) {
  GameObject& page = MakeScreen();
  MakeHeading(page, "Profile", "profile_title");

  GameObject& controller = GameObject::Create("PlayerInfoManager");
  auto& info = controller.AddComponent<PlayerInfoManager>();
  ui::Text& id = Field(page, "PlayerId", 170, "Player id (tap to copy)", "profile_id", 26);
  // A fully transparent image gives the button a surface to be tapped over the whole value, 440 by
  // 50, without hiding the id.
  id.gameObject().AddComponent<ui::Image>().color = WHITE.WithAlpha(0);
  id.gameObject().AddComponent<ui::Button>();
  OnClick(id.gameObject(), HandleOf(info), &PlayerInfoManager::CopyId);
  info.playerId = HandleOf(id);
  // Lies over the right part of the id's own line, from 300 to 500 across, and stays empty until
  // there is something to tell.
  ui::Text& copied = MakeText("IdNotice", page, {300, 200, 200, 50}, "", 20, {},
                              engine::FontFace::Plain, engine::TextAlign::MiddleRight);
  copied.color = GREEN;
  info.idNotice = HandleOf(copied);
  // The value the profile keeps; the rounds' own records are the best scores beside it.
  info.playerScore =
      HandleOf(Field(page, "PlayerScore", 250, "Profile points", "profile_score", 40));
  ui::Text& bests = MakeText("PlayerBests", page, {60, 358, 440, 50}, "", 20, {},
                             engine::FontFace::Plain, engine::TextAlign::MiddleLeft);
  bests.color = INK.WithAlpha(0.75f);
  bests.gameObject().AddComponent<FitText>().wrap = true;
  info.playerBests = HandleOf(bests);
  MakeText("PlayerBestsCaption", page, {60, 336, 420, 22}, "Best rounds", 16, "profile_bests",
           engine::FontFace::Plain, engine::TextAlign::MiddleLeft)
      .color = INK.WithAlpha(0.5f);

  // The blocks are stacked by fixed numbers: the name takes 420 to 560, the reading choices 568 to
  // 678, the streaks 684 to 772 and the account 784 to 908. A block that grows means moving those
  // below it.
  BuildNameField(page);
  BuildReadingChoices(page);
  BuildDailyStreaks(page);
  BuildAccount(page, controller);

  controller.AddComponent<BackButtonPhone>();
  auto& back = controller.AddComponent<BackToMainScript>();
  GameObject& backButton = MakeRoundButton("BackToMain", page, {40, 40, 64, 64}, "←", WHITE, 34);
  OnClick(backButton, HandleOf(back), &BackToMainScript::BackToMain);
}

}  // namespace screens
