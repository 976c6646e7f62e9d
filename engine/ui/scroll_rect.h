#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/event.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

// Scrolls a content rect inside a viewport by dragging and with the mouse wheel; let go while
// moving, the content glides on and slows down (inertia). The content stays within its bounds:
// it never leaves a gap at the viewport's top or bottom when it is taller than the viewport, and
// does not move when it is not. Put a RectMask2D on the viewport to clip the content to it.
// The content is expected to be a child of the viewport, unrotated.
class ScrollRect final : public Behaviour,
                         public IBeginDragHandler,
                         public IDragHandler,
                         public IEndDragHandler,
                         public IScrollHandler {
 public:
  Handle<RectTransform> content;
  Handle<RectTransform> viewport;  // none: the scroll rect's own rect
  bool vertical = true;
  bool horizontal = false;
  // Glide after a drag, losing speed: the share of the speed kept after one second.
  bool inertia = true;
  float decelerationRate = 0.135f;
  // Viewport units the content moves per wheel notch.
  float scrollSensitivity = 40;
  // The normalized position after each change (x horizontal, y vertical).
  Event<Vec2> onValueChanged;

  // 0 shows the content's bottom, 1 its top; 0 when there is nothing to scroll and the content's
  // bottom is not below the viewport's.
  float verticalNormalizedPosition() const { return NormalizedPosition(1); }
  // Clamped into 0..1.
  void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(1, value); }
  // 0 shows the content's left edge, 1 its right edge.
  float horizontalNormalizedPosition() const { return NormalizedPosition(0); }
  void SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(0, value); }
  bool IsDragging() const { return dragging_; }
  // Viewport units a second the content glides at; zero at rest.
  Vec2 Velocity() const { return velocity_; }
  void StopMovement() { velocity_ = {}; }

  void OnBeginDrag(PointerEventData& event) override;
  void OnDrag(PointerEventData& event) override;
  void OnEndDrag(PointerEventData& event) override;
  void OnScroll(PointerEventData& event) override;

 protected:
  // The drag's speed is measured, and the glide moves the content, after the frame's input.
  void LateUpdate() override;

 private:
  struct Bounds {
    Rect view;     // the viewport's rect, in its own units
    Rect content;  // the content's bounds in the viewport's units
  };
  bool Measure(Bounds& bounds) const;
  RectTransform* View() const;
  float NormalizedPosition(int axis) const;
  void SetNormalizedPosition(int axis, float value);
  // Moves the content by `delta` viewport units on the axes that scroll, kept in bounds; returns
  // the move made.
  Vec2 MoveContent(Vec2 delta);
  // The content's bottom-left corner in viewport units.
  Vec2 ContentCorner() const;

  bool dragging_ = false;
  Vec2 velocity_;
  Vec2 lastCorner_;
  bool measured_ = false;
};

}  // namespace engine::ui
