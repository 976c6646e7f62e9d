#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/math.h"
#include "engine/ui/rect_transform.h"

// A lively jitter of a rectangle: a sine sway mixed with Perlin noise on position, rotation
// and scale, around the rest pose it remembers; it goes back to rest when disabled.
class VibrateUI final : public engine::Behaviour {
 public:
  // Its own rectangle when unset.
  engine::Handle<engine::ui::RectTransform> target;
  float amplitudeXY = 6;
  float amplitudeRotZ = 3;  // degrees
  float amplitudeScale = 0.02f;
  float frequency = 12;  // per second
  float noiseHz = 3;
  bool useUnscaledTime = true;

  float seedX = 0, seedY = 0, seedR = 0;

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDisable() override;

 private:
  void RememberRest();

  engine::Vec2 restPosition_;
  float restRotation_ = 0;
  engine::Vec2 restScale_{1, 1};
  // Reduce motion: it rests, read when it is enabled.
  bool still_ = false;
};
