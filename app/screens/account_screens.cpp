/*
 * Builds the modal sheets of the games service in code and hands their results back through
 * callbacks. Each sheet starts with MakeSheet, whose root holds the overlay and the back key
 * layer; destroying that root closes it. The sign-in and rename dialogs share ShowNameDialog,
 * whose SignInDialog component checks the typed text and answers its callback once, from a button,
 * Enter, the back key or its own destruction. The notice and the device code sheet return nothing
 * and close through AddOkButton. The callbacks hold handles rather than pointers, since a sheet
 * can be gone by the time they run.
 */
#include "app/screens/account_screens.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "app/screens/fit_text.h"
#include "core/rules/display_name.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/platform/input.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "services/daily_share.h"
#include "shell/back_key.h"

namespace screens {

namespace {

using namespace notebook;
using SignInAnswer = GamesServiceScreens::SignInAnswer;

std::string Say(const std::string& key, const std::string& english) {
  return LanguageWords()(key, english);
}

// Runs its action when Enter is pressed while no text field has it (a field submits itself).
class EnterKey final : public engine::Behaviour {
 public:
  std::function<void()> action;

 protected:
  void Update() override {
    const engine::Input* input = engine::Input::Current();
    if (input != nullptr && input->GetKeyDown(engine::Key::Enter) && action) action();
  }
};

// The name (or code) dialog's answer, given once: what was typed, or none when closed without
// it (the cancel button, the back key, or the scene being replaced under it). In a sign-in that
// offers it, the player can switch to typing the code another device showed.
class SignInDialog final : public engine::Behaviour {
 public:
  std::function<void(std::optional<SignInAnswer>)> done;
  Handle<ui::InputField> field;
  Handle<GameObject> error;
  Handle<ui::Text> caption, rule, errorText, hint, switchLabel;
  bool code = false;

  // Turns the field's text into an answer, or shows the error line and keeps the dialog open. In
  // code mode "408 172 9365" becomes "4081729365" and passes, while nine digits fail. In name mode
  // CleanDisplayName decides, and its result is sent rather than the raw text.
  void Confirm() {
    ui::InputField* input = field.Get();
    if (input == nullptr) return;
    std::optional<SignInAnswer> answer;
    if (code) {
      // The other device shows the code in groups; only its ten digits count.
      std::string digits;
      for (char c : input->text())
        if (c >= '0' && c <= '9') digits += c;
      if (digits.size() == 10) answer = SignInAnswer{true, digits};
    } else if (std::optional<std::string> name = CleanDisplayName(input->text())) {
      answer = SignInAnswer{false, *name};
    }
    if (!answer) {
      if (GameObject* e = error.Get()) e->SetActive(true);
      // Enter ended the edit: the field takes the keys again on the next frame, so the player
      // goes on typing.
      refocus_ = true;
      return;
    }
    Answer(std::move(answer));
  }
  void Cancel() { Answer(std::nullopt); }

  // Between the name and the code from another device.
  void Switch() {
    // The flag changes first, because each line below picks its words by the new mode, as Confirm
    // later picks its check.
    code = !code;
    Set(caption, code ? Say("signin_code_caption", "The code from your other device")
                      : Say("signin_caption", "Your name on the leaderboards"));
    Set(rule, code ? Say("signin_code_rule", "Ten digits, under Profile, Another device")
                   : Say("signin_rule", "Letters, digits and blanks, 1 to 20"));
    Set(errorText, code ? Say("signin_code_error", "That is not a code of ten digits")
                        : Say("signin_error", "That name can't be used"));
    Set(hint, code ? Say("signin_code_hint", "Type the code") : Say("signin_hint", "Type a name"));
    Set(switchLabel, code ? Say("signin_use_name", "Use a new name instead")
                          : Say("signin_use_code", "I have a code from another device"));
    if (GameObject* e = error.Get()) e->SetActive(false);
    if (ui::InputField* input = field.Get()) {
      // Emptied so that a half-typed name is never judged as a code, or the other way round. The
      // error line was hidden just above, so the change listener isn't needed for it.
      input->SetTextWithoutNotify("");
      // Fourteen characters leave room for ten digits and up to four separators: "408 172 9365"
      // takes twelve. A name gets the 20 its rule line promises.
      input->characterLimit = code ? 14 : 20;
      input->ActivateInputField();
    }
  }

 protected:
  void Update() override {
    // The exchange reads the flag and clears it in one step, so a rejected answer leads to one
    // refocus and not to one on each frame.
    if (!std::exchange(refocus_, false)) return;
    if (ui::InputField* input = field.Get()) input->ActivateInputField();
  }
  // Covers a root destroyed from elsewhere: done is still set then, so the caller hears nullopt
  // instead of waiting for an answer that can't come. After Answer has run, done is empty and this
  // does nothing.
  void OnDestroy() override {
    if (done) std::exchange(done, nullptr)(std::nullopt);
  }

 private:
  bool refocus_ = false;

  static void Set(const Handle<ui::Text>& handle, const std::string& text) {
    if (ui::Text* t = handle.Get()) t->SetText(text);
  }
  // The order matters. Moving done out first leaves OnDestroy nothing to call, so the caller isn't
  // answered twice. The callback runs last, from locals alone, so no member is touched after
  // Destroy and the callback is free to open another dialog.
  void Answer(std::optional<SignInAnswer> answer) {
    auto give = std::exchange(done, nullptr);
    engine::Destroy(gameObject());
    if (give) give(std::move(answer));
  }
};

// What differs between signing in and renaming: current fills the field beforehand, and withCode
// adds the button that leads to Switch. Both callers fill this by position, so adding or moving a
// member means changing their braces too.
struct NameDialogWords {
  std::string title, caption, ok, cancel;
  std::string current;
  bool withCode = false;
};

void ShowNameDialog(const NameDialogWords& words,
                    std::function<void(std::optional<SignInAnswer>)> done) {
  // The way to a code needs a line of its own above the buttons.
  const float extra = words.withCode ? 60 : 0;
  GameObject* area = nullptr;
  // The extra height is split above and below, which keeps the sheet's centre at 470: plain it
  // runs from 280 to 660, with the code button from 250 to 690.
  GameObject& sheet = MakeSheet("SignInDialog", {50, 280 - extra / 2, 440, 380 + extra}, area);
  GameObject& root = *area->Parent();
  MakeLabel("Title", sheet, {0, 24, 440, 60}, words.title, 44, FontFace::Display,
            TextAlign::MiddleCenter);
  ui::Text& caption = MakeLabel("Caption", sheet, {40, 96, 360, 30}, words.caption, 20,
                                FontFace::Plain, TextAlign::MiddleLeft);
  caption.color = INK.WithAlpha(0.7f);

  GameObject& box = MakeRect("SignInName", sheet, 40, 130, 360, 64);
  MakeCard(box, WHITE, 0.12f, 2, 0.12f);
  ui::Text& text = MakeLabel("Text", box, {14, 0, 332, 60}, "", 30);
  ui::Text& hint =
      MakeLabel("Placeholder", box, {14, 0, 332, 60}, Say("signin_hint", "Type a name"), 24,
                FontFace::Plain, TextAlign::MiddleLeft);
  hint.color = INK.WithAlpha(0.4f);
  auto& field = box.AddComponent<ui::InputField>();
  field.textComponent = HandleOf(text);
  field.placeholder = HandleOf<ui::Graphic>(hint);
  field.characterLimit = 20;
  field.SetTextWithoutNotify(words.current);

  ui::Text& rule = MakeLabel("Rule", sheet, {40, 200, 360, 26},
                             Say("signin_rule", "Letters, digits and blanks, 1 to 20"), 17,
                             FontFace::Plain, TextAlign::MiddleLeft);
  rule.color = INK.WithAlpha(0.55f);
  GameObject& error = MakeRect("SignInError", sheet, 40, 228, 360, 30);
  ui::Text& errorText =
      MakeLabel("Text", error, {0, 0, 360, 30}, Say("signin_error", "That name can't be used"), 19,
                FontFace::Plain, TextAlign::MiddleLeft);
  errorText.color = RED;
  error.SetActive(false);

  // The dialog sits on the root, not on the sheet, because Answer destroys its own object and that
  // has to take the dimming and the back key layer along.
  auto& dialog = root.AddComponent<SignInDialog>();
  // The back key goes through Cancel, the same way out as the cancel button, rather than
  // destroying the root itself.
  root.GetComponent<BackKeyLayer>()->close = [target = HandleOf(dialog)] {
    if (SignInDialog* d = target.Get()) d->Cancel();
  };
  dialog.done = std::move(done);
  dialog.field = HandleOf(field);
  dialog.error = error.GetHandle();
  dialog.caption = HandleOf(caption);
  dialog.rule = HandleOf(rule);
  dialog.errorText = HandleOf(errorText);
  dialog.hint = HandleOf(hint);
  Handle<SignInDialog> target = HandleOf(dialog);
  if (words.withCode) {
    GameObject& change =
        MakeNoteButton("SignInUseCode", sheet, {40, 270, 360, 48}, WHITE, 0,
                       Say("signin_use_code", "I have a code from another device"), 20);
    // Only the label is kept, for Switch to reword. Without such a child the handle stays empty
    // and Set passes over it.
    if (GameObject* label = change.FindChild("Label"))
      if (auto* said = label->GetComponent<ui::Text>()) dialog.switchLabel = HandleOf(*said);
    OnClick(change, target, &SignInDialog::Switch);
  }
  // Without the code button this row sits at 282 on the sheet. With it the row drops to 342, clear
  // of that button, which ends at 318.
  GameObject& ok =
      MakeNoteButton("SignInOk", sheet, {240, 282 + extra, 160, 64}, YELLOW, 1.5f, words.ok, 26);
  OnClick(ok, target, &SignInDialog::Confirm);
  GameObject& cancel = MakeNoteButton("SignInCancel", sheet, {40, 282 + extra, 160, 64}, BLUE,
                                      -1.5f, words.cancel, 26);
  OnClick(cancel, target, &SignInDialog::Cancel);
  // Enter in the field and the OK button share Confirm, so both apply the same checks.
  field.onSubmit.Add([target](const std::string&) {
    if (SignInDialog* d = target.Get()) d->Confirm();
  });
  // Any edit hides the error, so the line speaks only of the attempt just rejected.
  field.onValueChanged.Add([error = error.GetHandle()](const std::string&) {
    if (GameObject* e = error.Get()) e->SetActive(false);
  });
  field.ActivateInputField();
}

// The code's time left, as m:ss, written only when the shown second changes.
class CodeCountdown final : public engine::Behaviour {
 public:
  Handle<ui::Text> line;
  double endsAt = 0;  // unscaled seconds
  std::string good, expired;

 protected:
  void Update() override {
    const double left = endsAt - engine::Time::Current().unscaledTime;
    // Adding 0.999 before the cut to int rounds up: 59.5 seconds left give 60.499 and show as
    // 1:00, and 0 comes only when less than a thousandth of a second is left. Past the deadline
    // the difference is negative and max holds it at 0.
    const int seconds = std::max(0, static_cast<int>(left + 0.999));
    if (seconds == shown_) return;
    shown_ = seconds;
    ui::Text* text = line.Get();
    if (text == nullptr) return;
    // Zero is the last value shown, as the time left only shrinks; the early return above then
    // keeps the expired line from being written again.
    if (seconds == 0) {
      text->SetText(expired);
      text->color = RED;
      return;
    }
    char clock[16];
    // Minutes aren't padded but seconds are: 65 gives 1:05 and 600 gives 10:00.
    std::snprintf(clock, sizeof clock, "%d:%02d", seconds / 60, seconds % 60);
    text->SetText(good + " " + clock);
  }

 private:
  // No clamped value equals -1, so the first Update writes the line even if the code has already
  // expired.
  int shown_ = -1;
};

// Ten digits as the eye reads them: 408 172 9365.
std::string Grouped(const std::string& code) {
  // A code of another length is shown as it came. The grouping below counts on ten digits, and
  // substr(6) would throw on a text shorter than six.
  if (code.size() != 10) return code;
  return code.substr(0, 3) + " " + code.substr(3, 3) + " " + code.substr(6);
}

// Button and Enter run the same closing lambda, which does nothing once the root is gone. EnterKey
// goes on the root, so it lives exactly as long as the sheet and needs no removal.
GameObject& AddOkButton(GameObject& sheet, GameObject& root, const std::string& name, Rect at,
                        const std::string& label) {
  GameObject& ok = MakeNoteButton(name, sheet, at, YELLOW, 1.5f, label, 26);
  Handle<GameObject> target = root.GetHandle();
  auto close = [target] {
    if (GameObject* live = target.Get()) engine::Destroy(live);
  };
  OnClick(ok, close);
  root.AddComponent<EnterKey>().action = close;
  return ok;
}

}  // namespace

// Overlay and back key layer take the same order constant, so what is drawn on top and what the
// back key closes are ranked alike. Callers reach the root as the parent of `area`, and add to it
// whatever must end with the sheet.
GameObject& MakeSheet(const std::string& name, Rect at, GameObject*& area) {
  GameObject& root = GameObject::Create(name);
  area = &MakeOverlay(root, ORDER_SERVICE);
  root.AddComponent<BackKeyLayer>().order = ORDER_SERVICE;
  auto& dim = root.AddComponent<ui::Image>();
  dim.color = Color{0.1f, 0.1f, 0.15f, 0.45f};
  GameObject& sheet = MakeRect("Sheet", *area, at.x, at.y, at.width, at.height);
  MakeCard(sheet, PAPER, 0.04f, 4, 0.25f);
  return sheet;
}

void AddCloseButton(GameObject& sheet, GameObject& root, const std::string& name, float x) {
  GameObject& shut = MakeRoundButton(name, sheet, {x, 14, 56, 56}, "✕", WHITE, 26);
  Handle<GameObject> target = root.GetHandle();
  // Destroys the root without asking any dialog on it, so one that owes an answer would give it
  // from its OnDestroy.
  OnClick(shut, [target] {
    if (GameObject* live = target.Get()) engine::Destroy(live);
  });
}

void ShowSignInDialog(bool withCode, std::function<void(std::optional<SignInAnswer>)> done) {
  ShowNameDialog(
      {Say("signin_title", "Sign in"), Say("signin_caption", "Your name on the leaderboards"),
       Say("signin_ok", "Sign in"), Say("signin_cancel", "Not now"), "", withCode},
      std::move(done));
}

void ShowRenameDialog(const std::string& current,
                      std::function<void(std::optional<std::string>)> done) {
  ShowNameDialog(
      {Say("rename_title", "Rename"), Say("rename_caption", "Your new name on the leaderboards"),
       Say("rename_ok", "Rename"), Say("rename_cancel", "Cancel"), current, false},
      [done = std::move(done)](std::optional<SignInAnswer> answer) {
        // The rename dialog is built without the code button, so Switch can't be reached and the
        // answer is always a name; its code flag can be dropped.
        done(answer ? std::optional<std::string>(answer->text) : std::nullopt);
      });
}

void ShowNotice(const std::string& name, const std::string& title,
                const std::vector<std::string>& lines) {
  GameObject* area = nullptr;
  GameObject& sheet = MakeSheet(name, {50, 320, 440, 320}, area);
  GameObject& root = *area->Parent();
  // FitText shrinks a longer translation to the label's width instead of letting it run over the
  // sheet's edge.
  MakeLabel("Title", sheet, {20, 24, 400, 60}, title, 40, FontFace::Display,
            TextAlign::MiddleCenter)
      .gameObject()
      .AddComponent<FitText>();
  float y = 96;
  // Lines past the third are dropped without notice. At 40 units a line from 96, the third ends at
  // 212, above the button at 232; a fourth would span 216 to 252 and run into it.
  for (std::size_t i = 0; i < lines.size() && i < 3; ++i) {
    ui::Text& line =
        MakeLabel("Line_" + std::to_string(i), sheet, {30, y, 380, 36}, lines[i], i == 0 ? 24 : 19,
                  i == 0 ? FontFace::Display : FontFace::Plain, TextAlign::MiddleCenter);
    line.color = INK.WithAlpha(i == 0 ? 1.0f : 0.7f);
    line.gameObject().AddComponent<FitText>();
    y += 40;
  }
  AddOkButton(sheet, root, "NoticeOk", {140, 232, 160, 64}, Say("notice_ok", "OK"));
}

void ShowDeviceCodeSheet(std::optional<std::string> code, int expiresSeconds) {
  GameObject* area = nullptr;
  GameObject& sheet = MakeSheet("DeviceCodeScreen", {50, 250, 440, 460}, area);
  GameObject& root = *area->Parent();
  AddCloseButton(sheet, root, "DeviceCodeClose", 370);
  MakeLabel("Title", sheet, {70, 24, 300, 60}, Say("device_title", "Another device"), 40,
            FontFace::Display, TextAlign::MiddleCenter)
      .gameObject()
      .AddComponent<FitText>();
  // Without a code no countdown is made and expiresSeconds isn't read. The title, the close button
  // and the OK button are common to both cases.
  if (!code) {
    MakeLabel("Unreachable", sheet, {20, 150, 400, 40},
              Say("device_unreachable", "The games service can't be reached."), 22, FontFace::Plain,
              TextAlign::MiddleCenter)
        .gameObject()
        .AddComponent<FitText>();
    MakeLabel("TryLater", sheet, {20, 190, 400, 30}, Say("device_try_later", "Try again later."),
              20, FontFace::Plain, TextAlign::MiddleCenter)
        .color = INK.WithAlpha(0.6f);
  } else {
    const std::array<std::string, 2> steps{
        Say("device_step_1", "On the other device, tap Sign in,"),
        Say("device_step_2", "then \"I have a code\", and type:")};
    for (std::size_t i = 0; i < steps.size(); ++i) {
      ui::Text& step = MakeLabel("Step_" + std::to_string(i), sheet,
                                 {30, 96 + static_cast<float>(i) * 30, 380, 30}, steps[i], 20,
                                 FontFace::Plain, TextAlign::MiddleCenter);
      step.color = INK.WithAlpha(0.75f);
      step.gameObject().AddComponent<FitText>();
    }
    GameObject& card = MakeRect("CodeCard", sheet, 40, 170, 360, 90);
    MakeCard(card, WHITE, 0.12f, 2, 0.12f);
    MakeLabel("Code", card, {0, 0, 360, 90}, Grouped(*code), 52, FontFace::Display,
              TextAlign::MiddleCenter);
    // Left blank here, because the countdown writes it on its first Update.
    ui::Text& expiry = MakeLabel("Expiry", sheet, {30, 272, 380, 30}, "", 20, FontFace::Plain,
                                 TextAlign::MiddleCenter);
    expiry.color = INK.WithAlpha(0.75f);
    auto& countdown = root.AddComponent<CodeCountdown>();
    countdown.line = HandleOf(expiry);
    // The deadline is fixed once, on the same unscaled clock the countdown reads, so uneven frames
    // can't add up to an error: opened at 100 with 300 seconds, it ends at 400 whatever the frame
    // rate.
    countdown.endsAt = engine::Time::Current().unscaledTime + expiresSeconds;
    countdown.good = Say("device_good_for", "Good for one sign-in, for");
    countdown.expired = Say("device_expired", "This code has expired; ask for a new one.");
    MakeLabel("Note", sheet, {30, 304, 380, 26},
              Say("device_note", "A new code replaces this one."), 17, FontFace::Plain,
              TextAlign::MiddleCenter)
        .color = INK.WithAlpha(0.55f);
  }
  AddOkButton(sheet, root, "DeviceCodeOk", {140, 366, 160, 64}, Say("device_done", "Done"));
}

}  // namespace screens
