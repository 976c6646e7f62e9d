#pragma once

#include <vector>

#include "engine/core/handle.h"
#include "engine/render/draw_list.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

class Canvas;
class Graphic;

// A graphic that can take the pointer, as laid out on screen.
struct RaycastTarget {
  Graphic* graphic = nullptr;  // valid until objects are next destroyed
  LayoutFrame screenFrame;     // localToWorld maps to screen pixels
  Rect clip;                   // screen pixels; meaningful when `clipped`
  bool clipped = false;

  bool Contains(Vec2 screenPoint) const;
};

// The UI pass: walks the root canvases in drawing order, each tree depth first (parents before
// children, siblings in order), skipping inactive objects and disabled graphics. Buffers are
// reused, so an unchanged UI allocates nothing per frame once they have grown.
class UiRenderer {
 public:
  // Clears `list` and fills it with the frame's UI.
  void Build(DrawList& list);
  // The raycast targets in drawing order (the last is on top); the result is reused.
  const std::vector<RaycastTarget>& CollectTargets();

 private:
  struct Walk {
    DrawList* list = nullptr;
    std::vector<RaycastTarget>* targets = nullptr;
  };
  void WalkAll(const Walk& walk);
  void WalkObject(const Walk& walk, GameObject& object, const LayoutFrame& parent, bool isRoot,
                  Rect clip, bool clipped);

  std::vector<Canvas*> canvases_;
  std::vector<RaycastTarget> targets_;
};

}  // namespace engine::ui
