/*
 * Shakes a rectangle around a remembered rest pose. The pose is taken on waking and again on each
 * enabling, Update writes position, rotation and scale computed from it, and OnDisable writes it
 * back.
 */
#include "core/vibrate_ui.h"

#include <cmath>
#include <numbers>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/platform/perlin.h"
#include "engine/random.h"
#include "transitions/motion_settings.h"

void VibrateUI::Awake() {
  if (!target) {
    if (auto* own = gameObject().GetComponent<engine::ui::RectTransform>()) {
      target = engine::Handle<engine::ui::RectTransform>(own);
    }
  }
  RememberRest();
  engine::Random& random = engine::Random::Shared();
  // Separate noise offsets keep x, y and rotation from moving in step.
  seedX = 10 * static_cast<float>(random.Value());
  seedY = 10 * static_cast<float>(random.Value());
  seedR = 10 * static_cast<float>(random.Value());
}

void VibrateUI::OnEnable() {
  still_ = MotionSettings::Reduced();
  // Taken again here, so a pose set while the component was disabled becomes the new rest.
  RememberRest();
}

void VibrateUI::RememberRest() {
  if (engine::ui::RectTransform* rect = target.Get()) {
    restPosition_ = rect->layout.anchoredPosition;
    restRotation_ = rect->layout.rotation;
    restScale_ = rect->layout.localScale;
  }
}

void VibrateUI::Update() {
  engine::ui::RectTransform* rect = target.Get();
  if (rect == nullptr || still_) return;
  const engine::Time& time = engine::Time::Current();
  float t = static_cast<float>(useUnscaledTime ? time.realtimeSinceStartup : time.time);
  // Phase in radians: frequency counts full sways per second.
  float theta = t * frequency * 2 * std::numbers::pi_v<float>;
  float nX = engine::PerlinNoise(seedX, t * noiseHz);
  float nY = engine::PerlinNoise(seedY, t * noiseHz);
  float nR = engine::PerlinNoise(seedR, t * noiseHz);
  // Computed from the rest pose, not the current one, so offsets never add up over frames. The
  // weights 0.6 and 0.4 sum to 1, so with noise in 0..1 x stays within amplitudeXY, and y within
  // 0.8 of it: 6 and 4.8 units by default. The factor 1.27 and the phase shift keep y from simply
  // following x.
  rect->layout.anchoredPosition =
      restPosition_ + engine::Vec2{(0.6f * std::sin(theta) + 0.4f * (2 * nX - 1)) * amplitudeXY,
                                   (0.6f * std::sin(1.27f * theta + 0.8f) + 0.4f * (2 * nY - 1)) *
                                       amplitudeXY * 0.8f};
  rect->layout.rotation =
      restRotation_ + (0.5f * std::sin(theta) + 0.5f * (2 * nR - 1)) * amplitudeRotZ;
  rect->layout.localScale = restScale_ * (1 + std::sin(1.6f * theta) * amplitudeScale);
}

void VibrateUI::OnDisable() {
  if (engine::ui::RectTransform* rect = target.Get()) {
    rect->layout.anchoredPosition = restPosition_;
    rect->layout.rotation = restRotation_;
    rect->layout.localScale = restScale_;
  }
}
