/*
 * Runs the round's clock in float milliseconds. Loading sets the time, Update takes each frame's
 * time off it, DrawTime shows it and sounds the last seconds, and EndRound latches timeout, which
 * stops Update. The score reads the gap between splitTime and timer, so SetSplitTime belongs after
 * an answer is scored: called before, it makes the gap zero.
 */
#include "core/timer.h"

#include <cmath>
#include <cstdio>

#include "core/rules/game_manager.h"
#include "core/rules/round_score.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/animator.h"

namespace {

// Seconds are shown rounded, so just under 5500 ms the text turns to 00:05, and just under 500 ms
// to 00:00, where the round ends.
constexpr float BEEP_FROM_MS = 5500;
constexpr float END_AT_MS = 500;

struct Clock {
  int minutes;
  int seconds;
};

Clock Split(float t) {
  int minutes = static_cast<int>(std::floor(t / 60000.0f));
  // Halves round away from zero, as the display always did.
  int seconds = static_cast<int>(std::round(std::fmod(t / 1000.0f, 60.0f)));
  // Minutes are floored but seconds rounded, so 60 can come up: 119700 ms splits into 1 and 59.7,
  // and the carry makes that 2:00.
  if (seconds == 60) {
    ++minutes;
    seconds = 0;
  }
  return {minutes, seconds};
}

std::string TwoDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

}  // namespace

std::string Timer::Format(float t) {
  Clock clock = Split(t);
  return TwoDigits(clock.minutes) + ":" + TwoDigits(clock.seconds);
}

void Timer::Start() {
  if (auto* first = gameObject().GetComponentInChildren<engine::ui::Text>(true)) {
    first->color = engine::Color{0, 0, 0, 1};
  }
}

void Timer::LoadTimer(int seconds) {
  timer = timerLevel = static_cast<float>(seconds) * 1000.0f;
  DrawTime(timer);
  initiated = true;
  splitTime = timer;
}

void Timer::LoadUntimed(int seconds) {
  // Has to come first: it draws the time as digits, which the infinity sign then replaces.
  LoadTimer(seconds);
  untimed = true;
  if (engine::ui::Text* shown = timerText.Get()) {
    // The display face has no infinity sign; the plain one has.
    shown->face = engine::FontFace::Plain;
    shown->SetText("\u221E");
  }
}

void Timer::Update() {
  if (!initiated || timeout) return;
  timer -= engine::Time::Current().deltaTime * 1000.0f;
  // Untimed, the clock still measures each answer's time but never shows or ends the round.
  if (untimed) return;
  DrawTime(timer);
  if (timer <= END_AT_MS) EndRound();
}

void Timer::EndRound() {
  if (timeout) return;
  // Set before raising, so a listener that calls EndRound again returns at once.
  timeout = true;
  OnTimeout.Raise(*this);
}

int Timer::GetSplitTimeScore() const {
  int m = LevelMultiplier(GameManager::Instance().level);
  // For a 60 s round with the split at 50000 and timer at 47000, 3000 ms were spent: 57000 / 100
  // is 570, and with m = 3 the score is 1711.
  const float spent = untimed ? 0 : splitTime - timer;
  return m * static_cast<int>(std::trunc((timerLevel - spent) / 100.0f)) + 1;
}

void Timer::DrawTime(float t) {
  if (t <= 0) return;
  Clock clock = Split(t);
  engine::AudioSource* source = audioSource.Get();
  if (t <= BEEP_FROM_MS && source != nullptr && beep) {
    std::string seconds = TwoDigits(clock.seconds);
    // Update draws every frame; comparing the shown seconds gives one beep per new value.
    if (seconds != lastSeconds) {
      if (engine::ui::Text* shown = timerText.Get()) shown->color = engine::Color{1, 0, 0, 1};
      lastSeconds = seconds;
      source->PlayOneShot(beep);
      if (auto* animator = gameObject().GetComponent<engine::ui::Animator>()) {
        animator->Play("TimeoutText");
      }
    }
  }
  // The text changes once a second: the frames between build no strings.
  if (clock.minutes == drawnMinutes_ && clock.seconds == drawnSeconds_) return;
  drawnMinutes_ = clock.minutes;
  drawnSeconds_ = clock.seconds;
  if (engine::ui::Text* shown = timerText.Get()) {
    shown->SetText(TwoDigits(clock.minutes) + ":" + TwoDigits(clock.seconds));
  }
}
