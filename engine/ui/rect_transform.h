#pragma once

#include <array>

#include "engine/core/component.h"
#include "engine/math.h"
#include "engine/ui/transform2d.h"

namespace engine::ui {

class Canvas;

// Where a rectangle sits in its parent's, in the parent's local units.
struct RectLayout {
  Vec2 anchorMin{0.5f, 0.5f};  // 0..1 of the parent's rect, from its bottom-left
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 anchoredPosition;     // the pivot's offset from the anchors' reference point
  Vec2 sizeDelta{100, 100};  // size beyond the anchors' span
  Vec2 pivot{0.5f, 0.5f};    // 0..1 of the own rect: the point it rotates and scales about
  float rotation = 0;        // degrees counter-clockwise about z
  Vec2 localScale{1, 1};
};

// A laid-out rectangle: `rect` in its own local units (the pivot at the origin) and the map from
// those units to world units.
struct LayoutFrame {
  Rect rect;
  Transform2D localToWorld;
};

// The child's frame inside the parent's. Anchors at the same point give a size of sizeDelta;
// anchors apart stretch with the parent, sizeDelta adding to the span.
LayoutFrame LayoutChild(const LayoutFrame& parent, const RectLayout& layout);

// The rectangle of a UI object, laid out in its parent's rectangle (the nearest ancestor with a
// RectTransform). The root of a canvas ignores its own layout and takes the canvas's rect.
// Layout is computed on request from the current fields, so a change shows at once.
class RectTransform final : public Component {
 public:
  RectLayout layout;

  // Shorthands for the layout's fields.
  RectTransform& SetAnchors(Vec2 min, Vec2 max);
  RectTransform& SetAnchoredPosition(Vec2 position);
  RectTransform& SetSizeDelta(Vec2 size);
  RectTransform& SetPivot(Vec2 pivot);
  // Fills the parent, inset by `inset` on each side.
  RectTransform& Stretch(float inset = 0);

  // The rect in its own local units, the pivot at the origin.
  Rect rect() const { return Frame().rect; }
  LayoutFrame Frame() const;
  // World corners: bottom-left, top-left, top-right, bottom-right.
  std::array<Vec2, 4> GetWorldCorners() const;
  // Screen pixels (origin bottom-left) of the same corners, through the canvas's camera.
  std::array<Vec2, 4> GetScreenCorners() const;
  // The canvas this rect draws on: the root canvas of its ancestors (itself included).
  Canvas* RootCanvas() const;
  // The nearest ancestor's rect transform (not itself), or null.
  RectTransform* ParentRect() const;
  // Whether a screen point (pixels, origin bottom-left) lies inside the rect as drawn.
  bool ContainsScreenPoint(Vec2 screenPoint) const;
};

}  // namespace engine::ui
