/*
 * Shows how a round ended and animates a waiting text. TimeoutText switches between three
 * pictures; a timeout or a win also starts the turning background, while a loss does not.
 * StarsScript just plays its animation. TextWaiterTimer works on its own, writing out a small sum
 * piece by piece on a repeating timer.
 */
#include "core/back_rotator.h"
#include "core/rules/logger.h"
#include "core/stars_script.h"
#include "core/text_waiter_timer.h"
#include "core/timeout_text.h"
#include "engine/core/game_object.h"
#include "engine/core/lookup.h"
#include "engine/log.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace {

void Show(const engine::Handle<engine::GameObject>& object, bool shown) {
  if (engine::GameObject* live = object.Get()) live->SetActive(shown);
}

// The rotator is looked up at each call, and without one nothing turns.
void RotateBack() {
  if (BackRotator* rotator = engine::FindObjectOfType<BackRotator>()) rotator->StartRotation();
}

}  // namespace

void BackRotator::StartRotation() {
  if (engine::ui::Animator* animator = Back.Get()) animator->Play("BackRotate");
}

void StarsScript::StartStars() {
  engine::Log::Info("StarsScript.StartStars");
  if (engine::ui::Animator* animator = BackStars.Get()) animator->Play("TimeoutStars");
}

void TimeoutText::ShowPicture(Picture picture) {
  const std::shared_ptr<const engine::Sprite>& sprite = picture == Picture::TimeOut ? timeOut
                                                        : picture == Picture::Won   ? won
                                                                                    : lost;
  auto* image = gameObject().GetComponent<engine::ui::Image>();
  // A missing sprite leaves the image as it was, while the three objects below are still switched
  // so that only the matching one shows.
  if (image != nullptr && sprite) image->sprite = sprite;
  Show(timeOutObject, picture == Picture::TimeOut);
  Show(wonObject, picture == Picture::Won);
  Show(lostObject, picture == Picture::Lost);
}

void TimeoutText::Timeout() {
  ShowPicture(Picture::TimeOut);
  RotateBack();
}

void TimeoutText::Win() {
  Logger::Log(std::string("TimeoutText: Win winStuff is ") + (winStuff ? "valid" : "null"));
  ShowPicture(Picture::Won);
  Show(winStuff, true);
  Show(lostStuff, false);
  engine::Handle<engine::GameObject> later = confetti;
  // The delayed call captures a copy of the handle, not this, and Show checks that the object
  // still exists when the second is up.
  Invoke([later] { Show(later, true); }, 1.0f);
  RotateBack();
}

void TimeoutText::Lost() {
  Logger::Log("TimeoutText: Lost");
  ShowPicture(Picture::Lost);
  Show(winStuff, false);
  Show(lostStuff, true);
}

void TextWaiterTimer::Start() {
  // Ticking at once shows the first text now instead of after a whole refreshEvery.
  Tick();
  InvokeRepeating([this] { Tick(); }, refreshEvery, refreshEvery);
}

void TextWaiterTimer::Tick() {
  // Adds the nominal interval, not measured time. The fraction is cut off below: at 7.5 passed,
  // step 4 shows "7 + 1 = 8".
  timePassed += refreshEvery;
  int n = static_cast<int>(timePassed);
  std::string number = std::to_string(n);
  std::string shown;
  switch (step) {
    case 0:
      shown = number;
      break;
    case 1:
      shown = number + " + ";
      break;
    case 2:
      shown = number + " + 1";
      break;
    case 3:
      shown = number + " + 1 = ";
      break;
    case 4:
      shown = number + " + 1 = " + std::to_string(n + 1);
      break;
    default:
      break;
  }
  if (!shown.empty()) {
    if (auto* text = gameObject().GetComponent<engine::ui::Text>()) text->SetText(shown);
  }
  // A cycle is ten ticks. Steps 0 to 4 build the sum, and steps 5 to 9 produce no text, so the
  // finished sum stays on screen until step 0 replaces it.
  step = step >= 9 ? 0 : step + 1;
}
