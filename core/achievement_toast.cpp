#include "core/achievement_toast.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/lookup.h"
#include "engine/core/time.h"
#include "engine/ui/rect_transform.h"
#include "services/gpg_manager.h"

void AchievementToast::Start() {
  subscription_ = GPGManager::AchievementEarned().Subscribe(
      [this](const std::string& achievement) { Earned(achievement); });
  if (engine::GameObject* shown = card.Get()) shown->SetActive(false);
}

void AchievementToast::Earned(const std::string& achievement) {
  waiting_.push_back(achievement);
}

void AchievementToast::Update() {
  engine::GameObject* shown = card.Get();
  if (shown == nullptr) return;
  if (shownFor_ < 0) {
    if (waiting_.empty()) return;
    if (engine::ui::Text* words = title.Get()) words->SetText(waiting_.front());
    if (LocalizedText* line = heading.Get()) line->Apply();
    waiting_.pop_front();
    shownFor_ = 0;
    const AchievementToastSpot* spot = engine::FindObjectOfType<AchievementToastSpot>();
    shownAt_ = spot != nullptr ? spot->shownCentreY : shownCentreY;
    hiddenAt_ = spot != nullptr ? spot->hiddenCentreY : hiddenCentreY;
    shown->SetActive(true);
  } else {
    shownFor_ += engine::Time::Current().unscaledDeltaTime;
  }
  if (shownFor_ >= SHOWN_SECONDS) {
    shownFor_ = -1;
    shown->SetActive(false);
    return;
  }
  // In, held, out: the fraction of the way down.
  float down =
      std::min({1.0f, shownFor_ / SLIDE_SECONDS, (SHOWN_SECONDS - shownFor_) / SLIDE_SECONDS});
  Place(hiddenAt_ + (shownAt_ - hiddenAt_) * down);
}

void AchievementToast::Place(float centreY) {
  engine::GameObject* shown = card.Get();
  auto* rect = shown != nullptr ? shown->GetComponent<engine::ui::RectTransform>() : nullptr;
  if (rect == nullptr) return;
  rect->layout.anchoredPosition.y = -centreY;
}
