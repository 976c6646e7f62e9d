/*
 * Walks the trees under the root canvases and either fills a draw list or collects pointer
 * targets, so that drawing and hit testing share one layout, order and set of masks. Build and
 * CollectTargets each set one half of a Walk and leave the other null. The frame and the clip
 * travel down the recursion by value or const reference, so a branch cannot disturb its siblings.
 */
#include "engine/ui/ui_renderer.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_mask.h"

namespace engine::ui {

namespace {

// Rectangles that do not meet give a zero size, not a negative one: x spans 0..10 and 20..30 give
// x = 20 and width max(0, 10 - 20) = 0.
Rect Intersect(Rect a, Rect b) {
  float x = std::max(a.x, b.x), y = std::max(a.y, b.y);
  float xMax = std::min(a.xMax(), b.xMax()), yMax = std::min(a.yMax(), b.yMax());
  return {x, y, std::max(0.0f, xMax - x), std::max(0.0f, yMax - y)};
}

}  // namespace

bool RaycastTarget::Contains(Vec2 screenPoint) const {
  if (clipped && !clip.Contains(screenPoint)) return false;
  const Transform2D& toScreen = screenFrame.localToWorld;
  // Inverse() answers a flat map with the identity, which would compare screen pixels with a local
  // rectangle.
  if (!toScreen.Invertible()) return false;
  return screenFrame.rect.Contains(toScreen.Inverse().Apply(screenPoint));
}

void UiRenderer::Build(DrawList& list) {
  list.Clear();
  WalkAll({&list, nullptr});
}

const std::vector<RaycastTarget>& UiRenderer::CollectTargets() {
  targets_.clear();
  WalkAll({nullptr, &targets_});
  return targets_;
}

void UiRenderer::WalkAll(const Walk& walk) {
  Canvas::RootCanvases(canvases_);
  for (Canvas* canvas : canvases_) {
    WalkObject(walk, canvas->gameObject(), canvas->RootFrame(Canvas::Space::Screen), true, {},
               false);
  }
}

void UiRenderer::WalkObject(const Walk& walk, GameObject& object, const LayoutFrame& parent,
                            bool isRoot, Rect clip, bool clipped) {
  if (!object.ActiveInHierarchy()) return;
  LayoutFrame frame = parent;
  if (!isRoot) {
    if (auto* rect = object.GetComponent<RectTransform>())
      frame = LayoutChild(parent, rect->layout);
  }
  Graphic* graphic = object.GetComponent<Graphic>();
  if (graphic != nullptr && graphic->IsActiveAndEnabled()) {
    if (walk.list != nullptr) graphic->Populate({frame, walk.list});
    if (walk.targets != nullptr && graphic->raycastTarget) {
      walk.targets->push_back({graphic, frame, clip, clipped});
    }
  }
  // The mask comes after the object's own graphic, so it clips the children only.
  auto* mask = object.GetComponent<RectMask2D>();
  bool masks = mask != nullptr && mask->IsActiveAndEnabled();
  if (masks) {
    Rect bounds = BoundingRect(frame.localToWorld.Corners(frame.rect));
    clip = clipped ? Intersect(clip, bounds) : bounds;
    clipped = true;
    if (walk.list != nullptr) walk.list->PushClip(bounds);
  }
  for (GameObject* child : object.Children()) {
    WalkObject(walk, *child, frame, false, clip, clipped);
  }
  if (masks && walk.list != nullptr) walk.list->PopClip();
}

}  // namespace engine::ui
