/*
 * Maps between world units and screen pixels for an orthographic view, and finds the main camera.
 * Everything is worked out from the current Screen size on each call, so a resize needs no update
 * here.
 */
#include "engine/ui/camera.h"

#include "engine/core/game_object.h"
#include "engine/core/lookup.h"
#include "engine/platform/screen.h"

namespace engine::ui {

float Camera::Aspect() const {
  if (aspectOverride_ > 0) return aspectOverride_;
  Rect pixels = PixelRect();
  return pixels.height > 0 ? pixels.width / pixels.height : 1;
}

Rect Camera::PixelRect() const {
  float width = static_cast<float>(Screen::Width());
  float height = static_cast<float>(Screen::Height());
  return {viewport.x * width, viewport.y * height, viewport.width * width,
          viewport.height * height};
}

// Read from right to left: move the camera's position to the origin, scale units to pixels, then
// shift to the centre of the pixel rect. On an 800 by 600 screen with size 5, a unit is 600 / 10 =
// 60 pixels, so a point one unit right of the camera lands at (460, 300).
Transform2D Camera::WorldToScreen() const {
  Rect pixels = PixelRect();
  float halfHeight = orthographicSize;
  float halfWidth = orthographicSize * Aspect();
  if (halfHeight <= 0 || halfWidth <= 0) return {};
  Vec2 scale{pixels.width / (2 * halfWidth), pixels.height / (2 * halfHeight)};
  return Transform2D::Translate(pixels.center()) * Transform2D::Scale(scale) *
         Transform2D::Translate(Vec2{} - position);
}

Camera* Camera::Main() {
  Camera* first = nullptr;
  for (Component* component : detail::AllComponents()) {
    auto* camera = dynamic_cast<Camera*>(component);
    if (camera == nullptr || !camera->IsActiveAndEnabled()) continue;
    if (camera->gameObject().CompareTag("MainCamera")) return camera;
    if (first == nullptr) first = camera;
  }
  return first;
}

}  // namespace engine::ui
