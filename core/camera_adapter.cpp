/*
 * Sizes an orthographic camera from the screen's pixel height and keeps a moved camera inside the
 * map. With Resize on, Start fits once and then polls twice a second, and Check refits while the
 * screen differs from the size recorded at start. MoveCamera derives its limits from the camera's
 * current orthographicSize, so they follow the latest fit.
 */
#include "core/camera_adapter.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/core/game_object.h"
#include "engine/log.h"
#include "engine/platform/screen.h"
#include "engine/ui/camera.h"

namespace {

constexpr float MAX_SIZE = 2.56f;
constexpr float CHECK_EVERY = 0.5f;  // seconds

std::string Number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

}  // namespace

// The factor is 1/512: 256 pixels give 0.5 × 2.56 = 1.28, while 1024 would give 5.12 and is
// capped.
float CameraAdapter::FittedSize(int screenHeightPixels) {
  // Single precision, in this order, as the fit was always computed.
  float size = static_cast<float>(screenHeightPixels) * 0.001953125f * MAX_SIZE;
  return std::min(size, MAX_SIZE);
}

void CameraAdapter::Start() {
  auto* camera = gameObject().GetComponent<engine::ui::Camera>();
  engine::Log::Info("Screen: " + std::to_string(engine::Screen::Width()) + " x " +
                    std::to_string(engine::Screen::Height()));
  engine::Log::Info("Size: " + Number(camera != nullptr ? camera->orthographicSize : 0));
  screenWidth = static_cast<float>(engine::Screen::Width());
  screenHeight = static_cast<float>(engine::Screen::Height());
  if (Resize) {
    Fit();
    InvokeRepeating([this] { Check(); }, CHECK_EVERY, CHECK_EVERY);
    // Resize takes precedence: with both set, the fixed aspect is not applied and Stretch reads
    // false afterwards.
    Stretch = false;
  } else if (Stretch) {
    if (engine::ui::Camera* main = engine::ui::Camera::Main()) main->SetAspect(0.6f);
  }
}

void CameraAdapter::Fit() {
  if (auto* camera = gameObject().GetComponent<engine::ui::Camera>()) {
    camera->orthographicSize = FittedSize(engine::Screen::Height());
  }
}

void CameraAdapter::Check() {
  // The size at start is kept on purpose: after a change every check fits again.
  if (static_cast<float>(engine::Screen::Width()) != screenWidth ||
      static_cast<float>(engine::Screen::Height()) != screenHeight) {
    engine::Log::Info("Resizing");
    Fit();
  }
}

void CameraAdapter::MoveCamera(float x, float y, float z) {
  auto* camera = gameObject().GetComponent<engine::ui::Camera>();
  if (camera == nullptr) return;
  mapX = 10.08f;
  mapY = 5.12f;
  float a = camera->orthographicSize;
  float b = a * static_cast<float>(engine::Screen::Width()) /
            static_cast<float>(engine::Screen::Height());
  // The centre may move only by half the map less half the view. With a = 2.56 on a 600 × 1000
  // screen b is 1.536, so x stays within ±3.504 and y is held at 0.
  minX = b - mapX / 2;
  maxX = mapX / 2 - b;
  minY = a - mapY / 2;
  maxY = mapY / 2 - a;
  if (x < minX) {
    x = minX;
  } else if (x > maxX) {
    x = maxX;
  }
  if (y < minY) {
    y = minY;
  } else if (y > maxY) {
    y = maxY;
  }
  camera->position = {x, y};
  camera->depth = z;
}
