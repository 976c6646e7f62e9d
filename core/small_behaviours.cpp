/*
 * Gives several small, independent screen behaviours their bodies: a captured picture passed to an
 * image, a button that shrinks while pressed, a height that sways with time, a cover hidden at the
 * start and a text set to its default. Each looks up its target when it runs and leaves things as
 * they are if the target is missing.
 */
#include <cmath>
#include <numbers>

#include "core/arrows_script.h"
#include "core/button_scaler.h"
#include "core/reset_text.h"
#include "core/ripple_effect_manager.h"
#include "core/rules/common.h"
#include "core/test_rotate.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "transitions/screenshot_manager.h"

namespace {

engine::ui::RectTransform* RectOf(const engine::Behaviour& behaviour) {
  return behaviour.gameObject().GetComponent<engine::ui::RectTransform>();
}

}  // namespace

void RippleEffectManager::Start() {
  if (Common::skipRipple) {
    gameObject().SetActive(false);
    return;
  }
  ScreenshotManager* screenshots = ScreenshotManager::Instance();
  engine::ui::RawImage* image = rippleImage.Get();
  // The manager, its captured texture and the image must all exist; otherwise the image keeps the
  // texture it has.
  if (screenshots != nullptr && screenshots->capturedTexture != nullptr && image != nullptr)
    image->texture = screenshots->capturedTexture;
}

void ButtonScaler::MouseDown() {
  if (engine::ui::RectTransform* rect = RectOf(*this)) rect->layout.localScale = {0.8f, 0.8f};
}

void ButtonScaler::MouseUp() {
  if (engine::ui::RectTransform* rect = RectOf(*this)) rect->layout.localScale = {1, 1};
}

void TestRotate::Update() {
  engine::ui::RectTransform* rect = RectOf(*this);
  if (rect == nullptr) return;
  // The angle swings between -45 and 45 degrees, but only its cosine is used, so the height scale
  // moves between 1 and about 0.71 and passes through that range twice in each swing of the sine.
  float degrees = 45 * std::sin(static_cast<float>(engine::Time::Current().time));
  rect->layout.localScale.y = std::cos(degrees * std::numbers::pi_v<float> / 180);
}

void ArrowsScript::Start() {
  if (engine::GameObject* cover = hidder.Get()) cover->SetActive(false);
}

void ResetText::Start() {
  if (auto* text = gameObject().GetComponentInChildren<engine::ui::Text>(true)) {
    text->SetText(defaultValue);
  }
}
