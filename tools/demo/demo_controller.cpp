/*
 * Turns widget events, key presses and application callbacks into text on the page and lines in
 * the log. Start subscribes to the widgets, Update polls the keys, and OnGUI draws the dialog for
 * as long as dialogOpen_ is set. OpenDialog sets that flag and an answer clears it. Widgets are
 * looked up through their handles at each use, so a page that lacks some of them still runs.
 */
#include "tools/demo/demo_controller.h"

#include <cstdio>

#include "engine/audio/sounds.h"
#include "engine/log.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/script/key_names.h"

namespace engine::demo {

namespace {

constexpr float DIALOG_WIDTH = 260;
constexpr float DIALOG_HEIGHT = 140;  // the height DialogBox lays its buttons out for

void Show(const Handle<ui::Text>& text, std::string value) {
  if (ui::Text* live = text.Get()) live->SetText(value);
}

}  // namespace

void DemoController::Awake() {
  click_ = Sounds::Click();
}

void DemoController::Start() {
  if (ui::Button* button = clickButton.Get()) {
    subscriptions_.push_back(button->onClick.Subscribe([this] { OnClick(); }));
  }
  if (ui::Toggle* toggle = soundToggle.Get()) {
    subscriptions_.push_back(toggle->onValueChanged.Subscribe([this](bool on) { ShowToggle(on); }));
    // The scene builder leaves this label empty, so the first state is written here instead of
    // waiting for a change.
    ShowToggle(toggle->isOn());
  }
  if (ui::InputField* field = nameField.Get()) {
    subscriptions_.push_back(field->onSubmit.Subscribe([this](const std::string& text) {
      // An empty name shows as "-" on the page, while the log keeps the empty quotes.
      Show(submitted, "Submitted: " + (text.empty() ? std::string("-") : text));
      Log::Info("Demo: submitted \"" + text + "\"");
    }));
  }
  if (ui::ScrollRect* scroll = list.Get()) {
    subscriptions_.push_back(
        scroll->onValueChanged.Subscribe([this](Vec2 at) { ShowScroll(at.y); }));
    ShowScroll(scroll->verticalNormalizedPosition());
  }
  if (ui::Button* button = dialogButton.Get()) {
    subscriptions_.push_back(button->onClick.Subscribe([this] { OpenDialog(); }));
  }
  ShowStatus();
}

void DemoController::Update() {
  const Input* current = Input::Current();
  if (current == nullptr) return;
  const Input& input = *current;
  // Count is the end marker and stays out of the loop. If several keys go down in one frame, the
  // highest-valued one is left on the label.
  for (int k = static_cast<int>(Key::Escape); k < static_cast<int>(Key::Count); ++k) {
    auto key = static_cast<Key>(k);
    if (input.GetKeyDown(key)) Show(lastKey, "Last key: " + std::string(KeyName(key)));
  }
  // The test on dialogOpen_ keeps Escape from opening, and logging, a dialog that is already up.
  if (input.GetKeyDown(Key::Escape) && !dialogOpen_) OpenDialog();
}

void DemoController::OnClick() {
  ++clicks_;
  Show(clickCount, "Clicks: " + std::to_string(clicks_));
  Log::Info("Demo: click " + std::to_string(clicks_));
  ui::Toggle* toggle = soundToggle.Get();
  AudioSource* source = audio.Get();
  // A missing toggle counts as sound on; a missing source only silences the click, which is
  // counted all the same.
  if (source != nullptr && (toggle == nullptr || toggle->isOn())) source->PlayOneShot(click_);
}

void DemoController::ShowToggle(bool on) {
  Show(toggleState, on ? "Sound: on" : "Sound: off");
}

void DemoController::ShowScroll(float position) {
  char text[32];
  std::snprintf(text, sizeof text, "Scroll: %.2f", position);
  Show(listPosition, text);
}

void DemoController::OpenDialog() {
  dialogOpen_ = true;
  // Centred once, on opening: a screen 600 wide gives x = (600 - 260) / 2 = 170. A resize while
  // the dialog is open does not move it.
  dialogRect_ = {(Screen::Width() - DIALOG_WIDTH) / 2, (Screen::Height() - DIALOG_HEIGHT) / 2,
                 DIALOG_WIDTH, DIALOG_HEIGHT};
  Log::Info("Demo: dialog opened");
}

void DemoController::OnGUI() {
  ui::ImmediateGui* gui = ui::ImmediateGui::Current();
  if (!dialogOpen_ || gui == nullptr) return;
  ui::DialogChoice choice =
      ui::DialogBox(*gui, 1, dialogRect_, "Demo", "Do you like this page?", "Yes", "No");
  // No answer yet: the flag stays set, so the next OnGUI call draws the dialog again.
  if (choice == ui::DialogChoice::None) return;
  std::string answer = choice == ui::DialogChoice::First ? "Yes" : "No";
  dialogOpen_ = false;
  Show(dialogResult, "Dialog: " + answer);
  Log::Info("Demo: dialog answered " + answer);
}

void DemoController::OnApplicationFocus(bool hasFocus) {
  hasFocus_ = hasFocus;
  Log::Info(hasFocus ? "Demo: focus gained" : "Demo: focus lost");
  ShowStatus();
}

void DemoController::OnApplicationPause(bool paused) {
  paused_ = paused;
  Log::Info(paused ? "Demo: paused" : "Demo: resumed");
  ShowStatus();
}

void DemoController::ShowStatus() {
  Show(status, std::string("Focus: ") + (hasFocus_ ? "yes" : "no") +
                   "   Paused: " + (paused_ ? "yes" : "no"));
}

}  // namespace engine::demo
