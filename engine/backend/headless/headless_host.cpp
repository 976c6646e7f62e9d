/*
 * Runs frames without a window: input comes from queued actions, and drawing goes to an optional
 * offscreen renderer. Render only prepares the UI and letterbox lists; the frame is drawn in
 * EndGUI, once the immediate-mode window's drawing is complete. Without a renderer the input and
 * GUI passes still run.
 */
#include "engine/backend/headless/headless_host.h"

#include "engine/audio/audio_backend.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/backend/sdl/sdl_host_setup.h"
#include "engine/backend/sdl/sdl_renderer.h"
#include "engine/core/runtime.h"
#include "engine/log.h"
#include "engine/platform/screen.h"
#include "engine/ui/text_metrics.h"

namespace engine {

HeadlessHost::HeadlessHost(const HostOptions& options) : options_(options) {
  InstallGui(&gui_);
  Screen::SetSize(options_.width, options_.height);
  AudioBackend::SetCurrent(std::make_shared<NullAudioBackend>());
  if (options_.render) {
    renderer_ = MakeOffscreenRenderer(options_.width, options_.height);
    if (renderer_ == nullptr) Log::Warning("Headless: no offscreen renderer; frames are not drawn");
  }
  ApplyHostOptions(options_, renderer_.get());
}

HeadlessHost::~HeadlessHost() {
  ui::TextMetrics::SetMeasurer({});
  // The member gui_ is destroyed before the base destructor runs, so it is uninstalled here while
  // it still exists. The base's own call then finds nothing installed.
  InstallGui(nullptr);
  AudioBackend::SetCurrent(nullptr);
}

std::unique_ptr<Clock> HeadlessHost::MakeClock() {
  return std::make_unique<ManualClock>(1.0 / 60.0);
}

Renderer* HeadlessHost::GetRenderer() {
  return renderer_.get();
}

void HeadlessHost::PumpEvents(Runtime& runtime) {
  BeginInput();
  FinishInput(runtime);
}

void HeadlessHost::Render(Runtime&) {
  if (renderer_ == nullptr) return;
  // Drawn with the immediate-mode window at EndGUI, in one DrawFrame.
  ui_ = &Ui().BuildDrawList();
  BuildLetterbox(options_, renderer_->OutputSize(), bands_);
}

void HeadlessHost::BeginGUI(Runtime&) {
  BeginGuiPass();
  gui_.BeginFrame(&GetInput(),
                  {static_cast<float>(options_.width), static_cast<float>(options_.height)});
}

void HeadlessHost::EndGUI(Runtime&) {
  gui_.EndFrame();
  // The windows of this pass become the ones the next FinishInput tests presses against.
  EndGuiPass();
  if (renderer_ != nullptr)
    renderer_->DrawFrame(options_.clearColor, {ui_, &bands_, &gui_.Drawing()});
  ui_ = nullptr;
}

std::unique_ptr<AppHost> MakeHeadlessHost(const HostOptions& options) {
  // Checked before construction, because the constructor passes the size on to Screen and the
  // renderer at once.
  if (options.width <= 0 || options.height <= 0) {
    Log::Error("Headless host refused: size " + std::to_string(options.width) + "x" +
               std::to_string(options.height));
    return nullptr;
  }
  return std::make_unique<HeadlessHost>(options);
}

}  // namespace engine
