#include "engine/ui/scroll_rect.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"

namespace engine::ui {

namespace {

float Min(const Rect& r, int axis) {
  return axis == 0 ? r.x : r.y;
}
float Size(const Rect& r, int axis) {
  return axis == 0 ? r.width : r.height;
}
float& Of(Vec2& v, int axis) {
  return axis == 0 ? v.x : v.y;
}

// The vector `delta` of the `from` frame's units in the `to` frame's units.
Vec2 MapVector(const Transform2D& from, const Transform2D& to, Vec2 delta) {
  Transform2D map = to.Inverse() * from;
  return map.Apply(delta) - map.Apply({});
}

}  // namespace

RectTransform* ScrollRect::View() const {
  if (RectTransform* view = viewport.Get()) return view;
  return gameObject().GetComponent<RectTransform>();
}

bool ScrollRect::Measure(Bounds& bounds) const {
  RectTransform* view = View();
  RectTransform* moving = content.Get();
  if (view == nullptr || moving == nullptr) return false;
  LayoutFrame viewFrame = view->Frame();
  LayoutFrame contentFrame = moving->Frame();
  Transform2D toView = viewFrame.localToWorld.Inverse() * contentFrame.localToWorld;
  bounds.view = viewFrame.rect;
  bounds.content = BoundingRect(toView.Corners(contentFrame.rect));
  return true;
}

float ScrollRect::NormalizedPosition(int axis) const {
  Bounds b;
  if (!Measure(b)) return 0;
  float hidden = Size(b.content, axis) - Size(b.view, axis);
  if (hidden <= 0) return Min(b.view, axis) > Min(b.content, axis) ? 1.0f : 0.0f;
  return (Min(b.view, axis) - Min(b.content, axis)) / hidden;
}

void ScrollRect::SetNormalizedPosition(int axis, float value) {
  Bounds b;
  if (!Measure(b)) return;
  float hidden = Size(b.content, axis) - Size(b.view, axis);
  if (hidden <= 0) return;
  float wanted = Min(b.view, axis) - std::clamp(value, 0.0f, 1.0f) * hidden;
  Vec2 delta;
  Of(delta, axis) = wanted - Min(b.content, axis);
  MoveContent(delta);
}

void ScrollRect::MoveContent(Vec2 delta) {
  Bounds b;
  if (!Measure(b)) return;
  for (int axis = 0; axis < 2; ++axis) {
    float& d = Of(delta, axis);
    bool scrolls = axis == 0 ? horizontal : vertical;
    float hidden = Size(b.content, axis) - Size(b.view, axis);
    if (!scrolls || hidden <= 0) {
      d = 0;
      continue;
    }
    float low = Min(b.view, axis) - hidden, high = Min(b.view, axis);
    d = std::clamp(Min(b.content, axis) + d, low, high) - Min(b.content, axis);
  }
  if (delta == Vec2{}) return;
  RectTransform* moving = content.Get();
  RectTransform* parent = moving->ParentRect();
  Transform2D parentToWorld = parent != nullptr ? parent->Frame().localToWorld : Transform2D{};
  moving->layout.anchoredPosition += MapVector(View()->Frame().localToWorld, parentToWorld, delta);
  onValueChanged.Raise({horizontalNormalizedPosition(), verticalNormalizedPosition()});
}

void ScrollRect::OnBeginDrag(PointerEventData&) {
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& event) {
  RectTransform* view = View();
  if (view == nullptr) return;
  Canvas* canvas = view->RootCanvas();
  Transform2D worldToScreen = canvas != nullptr ? canvas->WorldToScreen() : Transform2D{};
  Transform2D viewToScreen = worldToScreen * view->Frame().localToWorld;
  MoveContent(MapVector(Transform2D{}, viewToScreen, event.delta));
}

void ScrollRect::OnEndDrag(PointerEventData&) {
  dragging_ = false;
}

}  // namespace engine::ui
