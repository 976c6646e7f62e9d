/*
 * Captures a tagged rectangle of the screen when a load is announced and starts the page-curl book
 * once a scene has loaded. The before-load handler starts a routine that waits for the end of the
 * frame, projects the rectangle's corners to the screen, reads their bounding box from the
 * renderer and straightens it into capturedTexture. SetPixelSource has to supply a renderer first,
 * or the capture ends without reading.
 */
#include "transitions/screenshot_manager.h"

#include <utility>

#include "core/rules/logger.h"
#include "engine/core/game_object.h"
#include "engine/core/lookup.h"
#include "engine/core/scene_manager.h"
#include "engine/log.h"
#include "engine/platform/screen.h"
#include "transitions/page_curl_book.h"
#include "transitions/scene_load_hooks.h"
#include "transitions/screenshot_capture.h"

namespace {

std::function<engine::Renderer*()>& PixelSource() {
  static std::function<engine::Renderer*()> source;
  return source;
}

engine::Renderer* CurrentRenderer() {
  // Calling an empty std::function throws, so an unset source is turned into null here.
  return PixelSource() ? PixelSource()() : nullptr;
}

const char* ModeName(engine::LoadSceneMode mode) {
  return mode == engine::LoadSceneMode::Additive ? "Additive" : "Single";
}

}  // namespace

void ScreenshotManager::SetPixelSource(std::function<engine::Renderer*()> source) {
  PixelSource() = std::move(source);
}

void ScreenshotManager::AwakeInstance() {
  // Kept from awake to destruction, while beforeLoad_ follows enabling: a disabled manager
  // captures no loads but still starts the book.
  sceneLoaded_ = engine::SceneManager::Current().sceneLoaded.Subscribe(
      [this](engine::Scene, engine::LoadSceneMode) { OnSceneLoaded(); });
}

void ScreenshotManager::OnEnable() {
  beforeLoad_ = SceneLoadHooks::BeforeLoad().Subscribe(
      [this](const std::string& name, int index, engine::LoadSceneParameters p, bool must) {
        OnBeforeLoad(name, index, p, must);
      });
}

void ScreenshotManager::OnDisable() {
  beforeLoad_.Reset();
}

void ScreenshotManager::OnDestroyInstance() {
  // Both handlers hold a bare `this`, so neither subscription may outlive the object.
  beforeLoad_.Reset();
  sceneLoaded_.Reset();
}

void ScreenshotManager::OnBeforeLoad(const std::string& name, int index,
                                     engine::LoadSceneParameters p, bool mustCompleteNextFrame) {
  engine::Log::Info("[BeforeLoad] name='" + name + "', index=" + std::to_string(index) +
                    ", mode=" + ModeName(p.loadSceneMode) +
                    ", mustCompleteNextFrame=" + (mustCompleteNextFrame ? "True" : "False"));
  // Only starts the routine; the pixels are read after this handler has returned.
  DoCapture();
}

void ScreenshotManager::DoCapture() {
  // Handles, not pointers, because the routine looks the objects up again after its wait, when
  // they may be gone.
  engine::Handle<engine::ui::RectTransform> rt;
  if (engine::GameObject* target = engine::FindWithTag(TARGET_TAG))
    if (auto* rect = target->GetComponent<engine::ui::RectTransform>())
      rt = rect->HandleAs<engine::ui::RectTransform>();
  engine::Handle<engine::ui::Canvas> canvas;
  if (auto* first = engine::FindObjectOfType<engine::ui::Canvas>())
    canvas = first->HandleAs<engine::ui::Canvas>();
  StartRoutine(CaptureRectRoutine(rt, canvas, {}, true, 1));
}

engine::Routine ScreenshotManager::CaptureRectRoutine(engine::Handle<engine::ui::RectTransform> rt,
                                                      engine::Handle<engine::ui::Canvas> canvas,
                                                      engine::Handle<engine::ui::Camera> cam,
                                                      bool transparentBackground, int delayFrames) {
  engine::ui::Canvas::ForceUpdateCanvases();
  int frames = 0;
  if (delayFrames < 1) delayFrames = 1;
  // Waits at least once: a delay of 0 or 1 gives one end of frame, 3 gives three.
  do {
    co_await engine::WaitForEndOfFrame{};
    ++frames;
  } while (frames < delayFrames);
  engine::ui::RectTransform* rect = rt.Get();
  if (rect == nullptr) co_return;
  Capture(*rect, canvas.Get(), cam.Get(), transparentBackground);
}

void ScreenshotManager::Capture(engine::ui::RectTransform& rt, engine::ui::Canvas* canvas,
                                engine::ui::Camera* cam, bool transparentBackground) {
  using engine::ui::RenderMode;
  // An overlay canvas drops any camera passed in, a camera-space one falls back on its own, and
  // other modes keep `cam` as given.
  if (canvas != nullptr && canvas->renderMode == RenderMode::ScreenSpaceOverlay)
    cam = nullptr;
  else if (canvas != nullptr && canvas->renderMode == RenderMode::ScreenSpaceCamera &&
           cam == nullptr)
    cam = canvas->EffectiveCamera();
  engine::Rect view{0, 0, static_cast<float>(engine::Screen::Width()),
                    static_cast<float>(engine::Screen::Height())};
  if (cam != nullptr)
    view = cam->PixelRect();
  else if (canvas != nullptr)
    view = canvas->PixelRect();
  std::array<engine::Vec2, 4> corners = rt.GetWorldCorners();
  // The corners stay unclamped while the bounds are cut to the view. With x from -10 to 100 and a
  // view starting at 0, 100 columns are read but the picture is 110 wide, its first 10 columns
  // taking the outside colour.
  for (engine::Vec2& corner : corners) corner = engine::ui::WorldToScreenPoint(cam, corner);
  std::optional<screenshot::Bounds> bounds = screenshot::ClampedBounds(corners, view);
  engine::Renderer* renderer = CurrentRenderer();
  // Leaving here keeps the previous capture, as it is dropped only below.
  if (!bounds || renderer == nullptr) return;
  // The last capture's pixels go before the new ones are read (unless a page still shows them):
  // two whole-screen images less at once.
  ScreenshotManager* manager = Instance();
  if (manager != nullptr) manager->capturedTexture.reset();
  engine::Image read = renderer->ReadPixels(bounds->x0, bounds->y0, bounds->width, bounds->height);
  // Bytes run RGBA, so every fourth one from index 3 is alpha; an opaque capture overrides what
  // the renderer left there.
  if (!transparentBackground)
    for (std::size_t i = 3; i < read.Bytes().size(); i += 4) read.Bytes()[i] = 255;
  // Moving `read` lets Straighten reuse its memory for an upright rectangle of the same size;
  // `read` must not be used afterwards.
  auto texture = std::make_shared<engine::Texture>(
      screenshot::Straighten(std::move(read), corners, *bounds, transparentBackground));
  texture->Apply();
  if (manager != nullptr) manager->capturedTexture = std::move(texture);
}

std::shared_ptr<engine::Sprite> ScreenshotManager::GetScreenshotAsSprite() const {
  if (capturedTexture == nullptr) return nullptr;
  return engine::Sprite::Whole(capturedTexture, 100);
}

void ScreenshotManager::OnSceneLoaded() {
  PageCurlBook* book = engine::FindObjectOfType<PageCurlBook>(true);
  if (book == nullptr) return;
  Logger::Log("Init Book on scene load");
  // The book switches itself off after a turn, so it is activated again before Init starts the
  // next.
  book->gameObject().SetActive(true);
  book->Init();
}
