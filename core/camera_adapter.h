#pragma once

#include "engine/core/behaviour.h"

// Fits the orthographic camera of its object to the screen's height (capped at a half-height of
// 2.56 from 512 pixels up) and keeps it fitted as the window changes size.
class CameraAdapter final : public engine::Behaviour {
 public:
  bool Resize = true;
  bool Stretch = false;
  float mapX = 1008;
  float mapY = 512;

  // The screen size at start, pixels.
  float screenWidth = 0;
  float screenHeight = 0;
  float minX = 0, maxX = 0, minY = 0, maxY = 0;

  // Places the camera at (x, y), kept inside the 10.08 × 5.12 map; z goes to its depth.
  void MoveCamera(float x, float y, float z);

  // The half-height fitting a screen of that many pixels: height / 512 × 2.56, at most 2.56.
  static float FittedSize(int screenHeightPixels);

 protected:
  void Start() override;

 private:
  void Fit();
  void Check();
};
