#pragma once

#include <memory>

#include "engine/backend/host.h"
#include "engine/backend/sdl/sdl_platform.h"
#include "engine/render/draw_list.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

class SdlAudioBackend;
class SdlImGui;
class SdlRenderer;

// A resizable SDL2 window on real time: its renderer (hardware, else software), Dear ImGui for
// OnGUI and SDL2_mixer sound (its device opened on a worker once the first frame is shown). Each
// frame's SDL events become engine Input (keys, Escape as the back key, mouse, touch, typed text);
// focus, minimise, hide and restore (or the app going to the background) become
// Runtime::NotifyWindow, which leaves the keyboard's focus out, a resize Screen::SetSize, and a
// close Application::Quit. F11 and Alt+Enter toggle Screen::FullScreen, which the window follows
// (covering the display at its own resolution). A frame that looks as the last one is neither drawn
// nor presented; a software renderer redraws only the region that changed.
class SdlWindowHost final : public AppHost {
 public:
  // Use MakeWindowHost; Ok() tells whether the window and its renderer were made.
  explicit SdlWindowHost(const HostOptions& options);
  ~SdlWindowHost() override;
  SdlWindowHost(const SdlWindowHost&) = delete;
  SdlWindowHost& operator=(const SdlWindowHost&) = delete;

  bool Ok() const { return renderer_ != nullptr; }

  std::unique_ptr<Clock> MakeClock() override;
  bool IsHeadless() const override { return false; }
  Renderer* GetRenderer() override;
  SDL_Window* Window() const { return window_; }

  void PumpEvents(Runtime& runtime) override;
  void Render(Runtime& runtime) override;
  void BeginGUI(Runtime& runtime) override;
  void EndGUI(Runtime& runtime) override;
  void Present(Runtime& runtime) override;
  bool FrameWasIdle() const override { return idle_; }
  void WaitForEvents(double seconds) override;

  // One SDL event as PumpEvents handles it (tests push events through here).
  void HandleEvent(Runtime& runtime, const SDL_Event& event);

 private:
  void HandleWindowEvent(Runtime& runtime, const SDL_Event& event);
  void UpdateScreenSize();
  void ApplyFullScreen(bool fullScreen);
  // F11 and Alt+Enter: the full-screen toggle, kept from the game's input.
  static bool IsFullScreenToggle(const SDL_Event& event);

  HostOptions options_;
  bool videoStarted_ = false;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<SdlRenderer> renderer_;
  std::unique_ptr<SdlImGui> imgui_;
  std::shared_ptr<SdlAudioBackend> audio_;  // opened after the first frame; null without sound
  std::unique_ptr<SdlSleepControl> sleep_;
  Subscription fullScreen_;
  DrawList bands_;
  const DrawList* ui_ = nullptr;  // this frame's UI, from Render to Present
  bool hadEvents_ = false;        // this frame's PumpEvents saw any
  bool guiShown_ = false;         // the last presented frame had an immediate-mode window
  bool idle_ = false;
};

}  // namespace engine
