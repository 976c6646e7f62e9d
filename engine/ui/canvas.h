#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/math.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/transform2d.h"

namespace engine::ui {

class Camera;

enum class RenderMode {
  ScreenSpaceOverlay,  // world units are screen pixels
  ScreenSpaceCamera,   // fills the camera's view; world units are the camera's
};

// The root of a UI tree: the object carrying it (with a RectTransform) and its descendants draw
// on the screen in one pass. Its rect covers the screen (or the camera's pixel rect) in canvas
// units. With a reference resolution the canvas scales to fit it: one canvas unit is
// min(screen width / reference width, screen height / reference height) pixels, so the
// reference rectangle always fits and the canvas extends beyond it on the longer side.
// Canvases draw in ascending sortingOrder, then in creation order.
class Canvas final : public Behaviour {
 public:
  enum class Space { World, Screen };

  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  // The camera of a camera canvas; none falls back to an overlay.
  Handle<Camera> worldCamera;
  int sortingOrder = 0;
  // Zero: one canvas unit is one pixel.
  Vec2 referenceResolution;

  // Not inside another canvas.
  bool IsRoot() const;
  // Pixels per canvas unit.
  float ScaleFactor() const;
  // The screen area it covers, in pixels (origin bottom-left).
  Rect PixelRect() const;
  // The canvas's own frame: its rect in canvas units (centred on the origin) and the map to
  // world or screen space.
  LayoutFrame RootFrame(Space space) const;
  // World to screen pixels: the identity for an overlay.
  Transform2D WorldToScreen() const;
  // The camera a camera canvas draws through, or null for an overlay.
  Camera* EffectiveCamera() const;

  // Every enabled root canvas of the loaded scenes in drawing order. `out` is reused.
  static void RootCanvases(std::vector<Canvas*>& out);
  // Settles every canvas's layout now. Layout is computed on request from the current fields
  // and screen size, so this has nothing left to do; callers that expect the call may make it.
  static void ForceUpdateCanvases();
};

}  // namespace engine::ui
