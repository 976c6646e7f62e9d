/*
 * Moves a content rect under a viewport by changing its anchoredPosition. Dragging, the wheel, the
 * glide and the normalized setters all go through MoveContent(), which measures afresh, clamps the
 * move and raises onValueChanged. LateUpdate() derives velocity_ from the content's actual
 * movement during a drag and spends it as a glide afterwards.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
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

// Below this speed (viewport units a second) a glide stops.
constexpr float STOP_SPEED = 1;

// The vector `delta` of the `from` frame's units in the `to` frame's units.
Vec2 MapVector(const Transform2D& from, const Transform2D& to, Vec2 delta) {
  Transform2D map = to.Inverse() * from;
  // Subtracting the mapped origin removes the translation, leaving only scale and rotation to act
  // on the vector.
  return map.Apply(delta) - map.Apply({});
}

}  // namespace

RectTransform* ScrollRect::View() const {
  if (RectTransform* view = viewport.Get()) return view;
  return gameObject().GetComponent<RectTransform>();
}

// Expresses both rects in viewport units, so the content's own scale is accounted for. Returns
// false, leaving bounds untouched, when either rect is missing.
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
  // With nothing hidden there is no range to divide by, so the result is only 0 or 1.
  if (hidden <= 0) return Min(b.view, axis) > Min(b.content, axis) ? 1.0f : 0.0f;
  // A view from -100 to 100 over content from -300 to 200 hides 300, giving 200 / 300, about 0.67.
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
  // An axis whose scrolling is switched off stays put, since MoveContent() zeroes its part.
  MoveContent(delta);
}

Vec2 ScrollRect::MoveContent(Vec2 delta) {
  Bounds b;
  if (!Measure(b)) return {};
  for (int axis = 0; axis < 2; ++axis) {
    float& d = Of(delta, axis);
    bool scrolls = axis == 0 ? horizontal : vertical;
    float hidden = Size(b.content, axis) - Size(b.view, axis);
    if (!scrolls || hidden <= 0) {
      d = 0;
      continue;
    }
    // At high the lower edges meet, at low the upper ones. For a view from -100 to 100 and content
    // 500 long, the content's lower edge may lie from -400 to -100; from -300, a move of 250 is
    // cut to 200.
    float low = Min(b.view, axis) - hidden, high = Min(b.view, axis);
    d = std::clamp(Min(b.content, axis) + d, low, high) - Min(b.content, axis);
  }
  if (delta == Vec2{}) return {};
  RectTransform* moving = content.Get();
  RectTransform* parent = moving->ParentRect();
  Transform2D parentToWorld = parent != nullptr ? parent->Frame().localToWorld : Transform2D{};
  // The delta is in viewport units but anchoredPosition is in the units of the content's parent,
  // which may be scaled differently.
  moving->layout.anchoredPosition += MapVector(View()->Frame().localToWorld, parentToWorld, delta);
  onValueChanged.Raise({horizontalNormalizedPosition(), verticalNormalizedPosition()});
  return delta;
}

Vec2 ScrollRect::ContentCorner() const {
  Bounds b;
  if (!Measure(b)) return {};
  return {b.content.x, b.content.y};
}

void ScrollRect::OnBeginDrag(PointerEventData&) {
  dragging_ = true;
  // Grabbing gliding content stops it, and the speed is then measured anew.
  velocity_ = {};
}

void ScrollRect::OnDrag(PointerEventData& event) {
  RectTransform* view = View();
  if (view == nullptr) return;
  Canvas* canvas = view->RootCanvas();
  Transform2D worldToScreen = canvas != nullptr ? canvas->WorldToScreen() : Transform2D{};
  Transform2D viewToScreen = worldToScreen * view->Frame().localToWorld;
  // The pointer's movement is in screen pixels: where one viewport unit covers 2 pixels, a drag of
  // 10 pixels moves the content 5 units.
  MoveContent(MapVector(Transform2D{}, viewToScreen, event.delta));
}

void ScrollRect::OnEndDrag(PointerEventData&) {
  dragging_ = false;
  if (!inertia) velocity_ = {};
}

void ScrollRect::OnScroll(PointerEventData& event) {
  // A notch away from the user shows what lies above: the content moves down (y grows upward).
  Vec2 delta{-event.scrollDelta.x * scrollSensitivity, -event.scrollDelta.y * scrollSensitivity};
  // When only the vertical axis scrolls, a purely sideways wheel movement drives it instead.
  if (vertical && !horizontal && delta.y == 0) delta = {0, delta.x};
  velocity_ = {};
  MoveContent(delta);
}

void ScrollRect::LateUpdate() {
  float dt = Time::Current().unscaledDeltaTime;
  Vec2 corner = ContentCorner();
  // Until a first corner is stored there is nothing to measure a speed against, and a zero dt
  // cannot be divided by.
  if (dragging_ && measured_ && dt > 0) {
    // Smoothed over the last frames, so the speed at release is the hand's, not one jitter's.
    Vec2 now = (corner - lastCorner_) / dt;
    // A frame of 0.02 s moves the speed a fifth of the way to the new reading; from 0.1 s on, the
    // reading replaces it. Holding still before release lets the speed fade.
    velocity_ = velocity_ + (now - velocity_) * std::min(1.0f, dt * 10);
  } else if (!dragging_ && velocity_ != Vec2{} && dt > 0) {
    // The power makes the decay independent of frame rate: at 0.135, half a second keeps about
    // 0.37, and two such steps keep 0.135.
    velocity_ = velocity_ * std::pow(decelerationRate, dt);
    if (velocity_.Length() < STOP_SPEED) velocity_ = {};
    Vec2 wanted = velocity_ * dt;
    Vec2 moved = MoveContent(wanted);
    // An edge stops the glide on its axis.
    if (std::abs(moved.x - wanted.x) > 1e-3f) velocity_.x = 0;
    if (std::abs(moved.y - wanted.y) > 1e-3f) velocity_.y = 0;
    corner = ContentCorner();
  }
  // Stored when idle too, so a new drag measures from the previous frame's corner.
  lastCorner_ = corner;
  measured_ = true;
}

}  // namespace engine::ui
