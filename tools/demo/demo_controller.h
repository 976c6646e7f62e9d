#pragma once

#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/event.h"
#include "engine/ui/button.h"
#include "engine/ui/immediate_gui.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

namespace engine::demo {

// Wires the demo page's widgets to the texts that show what they did, plays the click, runs the
// two-button dialog (opened by its button or the back key) and reports focus and pause. Fields
// are set by the scene builder.
class DemoController final : public Behaviour {
 public:
  Handle<ui::Button> clickButton;
  Handle<ui::Text> clickCount;
  Handle<ui::Toggle> soundToggle;
  Handle<ui::Text> toggleState;
  Handle<ui::InputField> nameField;
  Handle<ui::Text> submitted;
  Handle<ui::ScrollRect> list;
  Handle<ui::Text> listPosition;
  Handle<ui::Button> dialogButton;
  Handle<ui::Text> dialogResult;
  Handle<ui::Text> lastKey;
  Handle<ui::Text> status;
  Handle<AudioSource> audio;

  bool DialogOpen() const { return dialogOpen_; }
  int Clicks() const { return clicks_; }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnGUI() override;
  void OnApplicationFocus(bool hasFocus) override;
  void OnApplicationPause(bool paused) override;

 private:
  void OnClick();
  void ShowToggle(bool on);
  void ShowScroll(float position);
  void OpenDialog();
  void ShowStatus();

  AudioClipRef click_;
  std::vector<Subscription> subscriptions_;
  int clicks_ = 0;
  bool dialogOpen_ = false;
  bool hasFocus_ = true;
  bool paused_ = false;
  ui::GuiRect dialogRect_;
};

}  // namespace engine::demo
