/*
 * Works out where a UI rectangle lies by recursion: Frame() climbs to a root canvas or to a
 * rectangle without a parent, and LayoutChild() places one rectangle in another on the way back
 * down. Nothing is cached, so each query walks the ancestors again and sees the latest layout
 * fields. The setters only write those fields and return the object for chaining. The screen
 * queries add the root canvas's world-to-screen map on top.
 */
#include "engine/ui/rect_transform.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"

namespace engine::ui {

// Along x, a parent from -100 to 100 with anchors 0 and 1, sizeDelta -20 and pivot 0.5 gives a
// width of 180, a reference point of 0 and a rect starting at -90.
LayoutFrame LayoutChild(const LayoutFrame& parent, const RectLayout& layout) {
  const Rect& p = parent.rect;
  Vec2 anchorLow{p.x + layout.anchorMin.x * p.width, p.y + layout.anchorMin.y * p.height};
  Vec2 anchorHigh{p.x + layout.anchorMax.x * p.width, p.y + layout.anchorMax.y * p.height};
  Vec2 size = anchorHigh - anchorLow + layout.sizeDelta;
  Vec2 reference{Lerp(anchorLow.x, anchorHigh.x, layout.pivot.x),
                 Lerp(anchorLow.y, anchorHigh.y, layout.pivot.y)};
  Vec2 position = reference + layout.anchoredPosition;

  LayoutFrame frame;
  // The rect is shifted so that its pivot is the local origin, which makes the pose below rotate
  // and scale about the pivot.
  frame.rect = {-layout.pivot.x * size.x, -layout.pivot.y * size.y, size.x, size.y};
  frame.localToWorld =
      parent.localToWorld * Transform2D::Pose(position, layout.rotation, layout.localScale);
  return frame;
}

RectTransform& RectTransform::SetAnchors(Vec2 min, Vec2 max) {
  layout.anchorMin = min;
  layout.anchorMax = max;
  return *this;
}

RectTransform& RectTransform::SetAnchoredPosition(Vec2 position) {
  layout.anchoredPosition = position;
  return *this;
}

RectTransform& RectTransform::SetSizeDelta(Vec2 size) {
  layout.sizeDelta = size;
  return *this;
}

RectTransform& RectTransform::SetPivot(Vec2 pivot) {
  layout.pivot = pivot;
  return *this;
}

RectTransform& RectTransform::Stretch(float inset) {
  layout.anchorMin = {0, 0};
  layout.anchorMax = {1, 1};
  // The inset counts twice per axis, once for each edge: 10 in a parent 200 wide leaves 180.
  layout.sizeDelta = {-2 * inset, -2 * inset};
  layout.anchoredPosition = {};
  return *this;
}

RectTransform* RectTransform::ParentRect() const {
  for (GameObject* o = gameObject().Parent(); o != nullptr; o = o->Parent()) {
    if (auto* rect = o->GetComponent<RectTransform>()) return rect;
  }
  return nullptr;
}

LayoutFrame RectTransform::Frame() const {
  if (auto* canvas = gameObject().GetComponent<Canvas>(); canvas != nullptr && canvas->IsRoot()) {
    return canvas->RootFrame(Canvas::Space::World);
  }
  RectTransform* parent = ParentRect();
  if (parent == nullptr) return LayoutChild(LayoutFrame{}, layout);
  return LayoutChild(parent->Frame(), layout);
}

std::array<Vec2, 4> RectTransform::GetWorldCorners() const {
  LayoutFrame frame = Frame();
  return frame.localToWorld.Corners(frame.rect);
}

std::array<Vec2, 4> RectTransform::GetScreenCorners() const {
  std::array<Vec2, 4> corners = GetWorldCorners();
  Canvas* canvas = RootCanvas();
  // Without a canvas, world units are taken as screen pixels.
  if (canvas == nullptr) return corners;
  Transform2D toScreen = canvas->WorldToScreen();
  for (Vec2& corner : corners) corner = toScreen.Apply(corner);
  return corners;
}

Canvas* RectTransform::RootCanvas() const {
  Canvas* root = nullptr;
  // The walk goes on past the first canvas found, so with nested canvases the topmost wins.
  for (const GameObject* o = &gameObject(); o != nullptr; o = o->Parent()) {
    if (auto* canvas = o->GetComponent<Canvas>()) root = canvas;
  }
  return root;
}

bool RectTransform::ContainsScreenPoint(Vec2 screenPoint) const {
  LayoutFrame frame = Frame();
  Canvas* canvas = RootCanvas();
  Transform2D toScreen =
      canvas != nullptr ? canvas->WorldToScreen() * frame.localToWorld : frame.localToWorld;
  // A scale of zero, for example, cannot be undone, and such a rect contains no point.
  if (!toScreen.Invertible()) return false;
  // Testing in local units keeps the answer exact for a rotated rect.
  return frame.rect.Contains(toScreen.Inverse().Apply(screenPoint));
}

}  // namespace engine::ui
