/*
 * Shows earned achievements one at a time on a single card. The subscription only appends to a
 * queue; Update takes the next title, advances its time and computes the card's place or opacity
 * from it. A negative shownFor_ means the card is free, and a spot that holds stops the queue.
 */
#include "core/achievement_toast.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/lookup.h"
#include "engine/core/time.h"
#include "engine/ui/rect_transform.h"
#include "services/gpg_manager.h"
#include "transitions/motion_settings.h"

void AchievementToast::Start() {
  subscription_ = GPGManager::AchievementEarned().Subscribe(
      [this](const std::string& achievement) { Earned(achievement); });
  engine::GameObject* shown = card.Get();
  if (shown == nullptr) return;
  // Each designed opacity is recorded once, before any fade changes it; inactive parts are
  // included.
  for (engine::ui::Graphic* part : shown->GetComponentsInChildren<engine::ui::Graphic>(true)) {
    parts_.emplace_back(engine::Handle<engine::ui::Graphic>(part), part->color.a);
  }
  shown->SetActive(false);
}

void AchievementToast::Earned(const std::string& achievement) {
  waiting_.push_back(achievement);
}

void AchievementToast::Update() {
  engine::GameObject* shown = card.Get();
  if (shown == nullptr || (shownFor_ < 0 && waiting_.empty())) return;
  // The place of the moment: the screen may have changed, or laid a card over itself.
  const std::vector<AchievementToastSpot*> spots =
      engine::FindObjectsOfType<AchievementToastSpot>();
  const AchievementToastSpot* spot = spots.empty() ? nullptr : spots.back();
  if (spot != nullptr && spot->holds) {
    if (shownFor_ >= 0) {
      // Back to the head of the queue, so the order is kept and the note later restarts with its
      // full time.
      waiting_.push_front(showing_);
      shownFor_ = -1;
      shown->SetActive(false);
    }
    return;
  }
  if (shownFor_ < 0) {
    showing_ = waiting_.front();
    waiting_.pop_front();
    if (engine::ui::Text* words = title.Get()) words->SetText(showing_);
    if (LocalizedText* line = heading.Get()) line->Apply();
    shownFor_ = 0;
    still_ = MotionSettings::Reduced();
    shown->SetActive(true);
  } else {
    shownFor_ += engine::Time::Current().unscaledDeltaTime;
  }
  // Checked before placing, since past the end the fraction below would turn negative.
  if (shownFor_ >= SHOWN_SECONDS) {
    shownFor_ = -1;
    shown->SetActive(false);
    return;
  }
  const engine::Vec2 at = spot != nullptr ? spot->shownCentre : shownCentre;
  const engine::Vec2 from = spot != nullptr ? spot->hiddenCentre : hiddenCentre;
  // In, held, out: the fraction of the way there, or of the full opacity.
  const float span = still_ ? FADE_SECONDS : SLIDE_SECONDS;
  // When sliding, 0.15 s gives 0.5, 2 s gives 1, and 3.35 s gives 0.5 again on the way out.
  const float there = std::min({1.0f, shownFor_ / span, (SHOWN_SECONDS - shownFor_) / span});
  if (still_) {
    Place(at, there);
  } else {
    Place(engine::Lerp(from, at, there), 1);
  }
}

void AchievementToast::Place(engine::Vec2 centre, float opacity) {
  engine::GameObject* shown = card.Get();
  auto* rect = shown != nullptr ? shown->GetComponent<engine::ui::RectTransform>() : nullptr;
  if (rect == nullptr) return;
  // Page units count down from the top, while anchoredPosition grows upwards: a centre at 48
  // becomes -48.
  rect->layout.anchoredPosition = {centre.x, -centre.y};
  for (const auto& [part, designed] : parts_) {
    if (engine::ui::Graphic* drawn = part.Get()) drawn->color.a = designed * opacity;
  }
}
