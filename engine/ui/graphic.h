#pragma once

#include "engine/core/behaviour.h"
#include "engine/math.h"
#include "engine/render/draw_list.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

// Something with a colour an animator can drive (a text's ink, an image's tint).
class ColorTarget {
 public:
  virtual ~ColorTarget() = default;
  virtual Color GetColor() const = 0;
  virtual void SetColor(Color color) = 0;
};

// Where a graphic draws this frame: its rect in local units and the map to screen pixels.
struct DrawContext {
  LayoutFrame screenFrame;  // localToWorld here maps to screen pixels
  DrawList* list = nullptr;
};

// A visible UI element on an object with a RectTransform. Drawn in tree order (parents before
// children, siblings in order), so later ones are on top. A raycast target can receive pointer
// events; one that isn't lets the pointer through to what lies below.
class Graphic : public Behaviour, public ColorTarget {
 public:
  Color color;
  bool raycastTarget = true;

  Color GetColor() const override { return color; }
  void SetColor(Color value) override { color = value; }
  // A multiplier on the colour set by selectables for their pressed and disabled looks.
  Color stateTint;

  // The colour drawn: colour × state tint.
  Color DrawColor() const;
  // Adds its commands to the list.
  virtual void Populate(const DrawContext& context) const = 0;
};

}  // namespace engine::ui
