/*
 * Works out how a canvas's layout units map to pixels or to the world, and lists the root canvases
 * in drawing order of their sortingOrder. EffectiveCamera decides between a camera's pixel rect
 * and the whole screen, and the scale and root frame follow from that choice.
 */
#include "engine/ui/canvas.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/lookup.h"
#include "engine/platform/screen.h"
#include "engine/ui/camera.h"

namespace engine::ui {

bool Canvas::IsRoot() const {
  for (GameObject* o = gameObject().Parent(); o != nullptr; o = o->Parent()) {
    if (o->GetComponent<Canvas>() != nullptr) return false;
  }
  return true;
}

// Also null when the mode asks for a camera but the handle yields none; the callers then treat the
// canvas as covering the screen.
Camera* Canvas::EffectiveCamera() const {
  if (renderMode != RenderMode::ScreenSpaceCamera) return nullptr;
  return worldCamera.Get();
}

Rect Canvas::PixelRect() const {
  if (Camera* camera = EffectiveCamera()) return camera->PixelRect();
  return {0, 0, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
}

float Canvas::ScaleFactor() const {
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
  Rect pixels = PixelRect();
  // The smaller ratio lets the whole reference area fit. For a 1920 by 1080 reference on 1280 by
  // 1080 pixels it is 2/3, and RootFrame's size becomes 1920 by 1620 units.
  float scale =
      std::min(pixels.width / referenceResolution.x, pixels.height / referenceResolution.y);
  // An empty pixel rect would give 0, which RootFrame divides by.
  return scale > 0 ? scale : 1;
}

LayoutFrame Canvas::RootFrame(Space space) const {
  Rect pixels = PixelRect();
  float scale = ScaleFactor();
  Vec2 size{pixels.width / scale, pixels.height / scale};
  LayoutFrame frame;
  frame.rect = {-size.x / 2, -size.y / 2, size.x, size.y};
  frame.localToWorld = Transform2D::Translate(pixels.center()) * Transform2D::Scale({scale, scale});
  if (space == Space::World) {
    if (Camera* camera = EffectiveCamera()) {
      // Undoes the camera's mapping, so that applying WorldToScreen to the result gives the same
      // pixels again.
      frame.localToWorld = camera->WorldToScreen().Inverse() * frame.localToWorld;
    }
  }
  return frame;
}

Transform2D Canvas::WorldToScreen() const {
  if (Camera* camera = EffectiveCamera()) return camera->WorldToScreen();
  return {};
}

void Canvas::RootCanvases(std::vector<Canvas*>& out) {
  out.clear();
  for (Component* component : detail::AllComponents()) {
    auto* canvas = dynamic_cast<Canvas*>(component);
    if (canvas != nullptr && canvas->IsActiveAndEnabled() && canvas->IsRoot()) {
      out.push_back(canvas);
    }
  }
  // Insertion sort: stable, in place and allocation-free for the few canvases there are.
  for (std::size_t i = 1; i < out.size(); ++i) {
    Canvas* canvas = out[i];
    std::size_t j = i;
    // The strict comparison leaves canvases of equal order as they were found.
    for (; j > 0 && out[j - 1]->sortingOrder > canvas->sortingOrder; --j) out[j] = out[j - 1];
    out[j] = canvas;
  }
}

void Canvas::ForceUpdateCanvases() {}

}  // namespace engine::ui
