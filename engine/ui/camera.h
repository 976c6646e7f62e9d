#pragma once

#include "engine/core/behaviour.h"
#include "engine/math.h"
#include "engine/ui/transform2d.h"

namespace engine::ui {

// An orthographic camera looking down -z at the xy plane. World units map to its pixel rect:
// the view is 2 × orthographicSize high and aspect × that wide, centred on `position`.
class Camera final : public Behaviour {
 public:
  Vec2 position;
  float depth = -10;           // z of the camera; kept for callers that place it in 3D
  float orthographicSize = 5;  // half the view height, in world units
  // 0..1 of the screen, from its bottom-left.
  Rect viewport{0, 0, 1, 1};

  // Width over height: the pixel rect's unless set.
  float Aspect() const;
  void SetAspect(float aspect) { aspectOverride_ = aspect; }
  void ResetAspect() { aspectOverride_ = 0; }

  // The viewport in screen pixels (origin bottom-left).
  Rect PixelRect() const;
  int PixelWidth() const { return static_cast<int>(PixelRect().width); }
  int PixelHeight() const { return static_cast<int>(PixelRect().height); }

  Vec2 WorldToScreenPoint(Vec2 world) const { return WorldToScreen().Apply(world); }
  Vec2 ScreenToWorldPoint(Vec2 screen) const { return WorldToScreen().Inverse().Apply(screen); }
  Transform2D WorldToScreen() const;

  // The first enabled camera tagged "MainCamera", else the first enabled camera; or null.
  static Camera* Main();

 private:
  float aspectOverride_ = 0;
};

// A world point in screen pixels through the camera; with no camera (an overlay canvas) world
// units are screen pixels already.
inline Vec2 WorldToScreenPoint(const Camera* camera, Vec2 world) {
  return camera != nullptr ? camera->WorldToScreenPoint(world) : world;
}

}  // namespace engine::ui
