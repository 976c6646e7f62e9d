#pragma once

#include <functional>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/ui/text.h"

// The splash screen: keeps the device awake, shows the version, waits for the account start-up
// and the configuration fetch while a percentage climbs on the label, and opens "Main" (or, on
// the first start, the first game) once both have ended and at least MIN_DELAY seconds passed.
class SplashLoader final : public engine::Behaviour {
 public:
  engine::Handle<engine::ui::Text> label;       // optional; its designed text leads the percentage
  engine::Handle<engine::ui::Text> bundleText;  // the app version
  engine::Handle<engine::GameObject> Effect;    // optional, switched on by StartEffect
  // Opens the screen after the splash (the game's choice: "Main" or the first game); unset,
  // "Main".
  std::function<void()> openNext;

  static constexpr float MIN_DELAY = 1;        // seconds
  static constexpr float PROGRESS_SPEED = 80;  // percent per second at most

  void StartEffect();

  float timePassed = 0;
  float progress = 0;
  std::string startText;
  bool authCompleted = false;
  bool fetchCompleted = false;

  // "{0} {1}%": the text, a blank, the progress rounded half to even and clamped to 0..100.
  static std::string ProgressText(const std::string& text, float progress);

 protected:
  void Start() override;
  void Update() override;

 private:
  engine::Routine StartSequence();
};
