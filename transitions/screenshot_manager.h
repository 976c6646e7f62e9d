#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/single_instance.h"
#include "engine/event.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

// Photographs the marked part of the screen ("ScreenShotTarget") at the end of the frame in which
// a scene load is asked for, keeps the latest capture, and hands it to the page-curl book of the
// scene that loads next. One lives across scenes; a later copy destroys its own object.
class ScreenshotManager final : public engine::SingleInstance<ScreenshotManager> {
 public:
  static constexpr const char* TARGET_TAG = "ScreenShotTarget";

  static ScreenshotManager* Instance() { return LiveInstance(); }
  // Where captures read the screen's pixels: the renderer of the frame being drawn, or null
  // when there is none (no capture then).
  static void SetPixelSource(std::function<engine::Renderer*()> source);

  // The latest capture, 8-bit RGBA, owned here; null when none was taken.
  std::shared_ptr<engine::Texture> capturedTexture;

  bool ShowPreview() const { return showPreview; }
  float PreviewSize() const { return previewSize; }

  // Captures the tagged rectangle of the first canvas at the end of this frame.
  void DoCapture();
  const std::shared_ptr<engine::Texture>& GetScreenshot() const { return capturedTexture; }
  // A new picture of the whole capture (pivot at the centre, 100 pixels a unit), or null.
  std::shared_ptr<engine::Sprite> GetScreenshotAsSprite() const;

  // The capture routine, public for tests: `rt` read from the screen after `delayFrames` ends of
  // frame, through `cam` or the canvas's camera.
  engine::Routine CaptureRectRoutine(engine::Handle<engine::ui::RectTransform> rt,
                                     engine::Handle<engine::ui::Canvas> canvas,
                                     engine::Handle<engine::ui::Camera> cam,
                                     bool transparentBackground, int delayFrames);

 protected:
  void AwakeInstance() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroyInstance() override;

 private:
  void OnBeforeLoad(const std::string& name, int index, engine::LoadSceneParameters p,
                    bool mustCompleteNextFrame);
  void OnSceneLoaded();
  void Capture(engine::ui::RectTransform& rt, engine::ui::Canvas* canvas, engine::ui::Camera* cam,
               bool transparentBackground);

  bool showPreview = true;
  float previewSize = 200;
  engine::Subscription beforeLoad_;
  engine::Subscription sceneLoaded_;
};

// Marks an object for the screens' design; it has no behaviour of its own.
class ScreenshotHolder final : public engine::Behaviour {};
