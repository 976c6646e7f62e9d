/*
 * Runs the engine in an SDL window, from starting video to shutting it down. The constructor
 * builds window, renderer, interface and sound in that order and gives up when video, window or
 * renderer fails, leaving renderer_ null; the destructor undoes what was made. In a frame,
 * PumpEvents takes in input and window changes, Render prepares the draw lists, BeginGUI and
 * EndGUI bracket the immediate-mode pass, and Present draws and shows the result. Events seen and
 * drawing done together decide whether the frame was idle.
 */
#include "engine/backend/sdl/sdl_window.h"

#include <algorithm>
#include <string>
#include <string_view>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/audio/audio_backend.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/backend/sdl/sdl_audio.h"
#include "engine/backend/sdl/sdl_host_setup.h"
#include "engine/backend/sdl/sdl_imgui.h"
#include "engine/backend/sdl/sdl_platform.h"
#include "engine/backend/sdl/sdl_renderer.h"
#include "engine/backend/sdl/sdl_text.h"
#include "engine/core/runtime.h"
#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/platform/screen.h"
#include "engine/ui/text_metrics.h"

namespace engine {

namespace {

// A window asked for larger than the display is shrunk to this share of it, keeping its shape.
constexpr float DISPLAY_SHARE = 0.9f;

// Both sizes must be at least 1, as they are divided by. On a usable area of 1920 × 1080, a
// request for 2560 × 1440 is scaled by 0.675 to about 1728 × 972; one within nine tenths of the
// area keeps its size, as does any request when the bounds can't be read.
void FitToDisplay(int& width, int& height) {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
  float scale =
      std::min({1.0f, DISPLAY_SHARE * usable.w / width, DISPLAY_SHARE * usable.h / height});
  width = std::max(1, static_cast<int>(width * scale));
  height = std::max(1, static_cast<int>(height * scale));
}

}  // namespace

SdlWindowHost::SdlWindowHost(const HostOptions& options) : options_(options) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Error(std::string("No window: SDL video does not start: ") + SDL_GetError());
    return;
  }
  // Tells the destructor that there is a subsystem to quit, even when a later step here fails.
  videoStarted_ = true;
  // With no display SDL falls back to drivers that draw nowhere: a window nobody sees is no
  // window, unless SDL_VIDEODRIVER asked for one of them.
  const char* driver = SDL_GetCurrentVideoDriver();
  bool invisible = driver != nullptr &&
                   (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy");
  if (invisible && SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
    Log::Error(std::string("No window: no display (SDL's video driver is ") + driver + ")");
    return;
  }
  SdlInstallClipboard();
  int width = std::max(1, options_.width);
  int height = std::max(1, options_.height);
  FitToDisplay(width, height);
  window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) {
    Log::Error(std::string("No window: ") + SDL_GetError());
    return;
  }
  // The setting may have been made before the window existed, so it is applied once by hand; the
  // subscription then follows later changes.
  ApplyFullScreen(Screen::FullScreen());
  fullScreen_ = Screen::FullScreenChanged().Subscribe([this](bool on) { ApplyFullScreen(on); });
  renderer_ = MakeWindowRenderer(window_, options_.vsync);
  // After the renderer: SDL makes the window again for an OpenGL renderer, which drops an icon
  // set before.
  if (!options_.iconFile.empty()) {
    if (SDL_Surface* icon = IMG_Load(options_.iconFile.c_str())) {
      SDL_SetWindowIcon(window_, icon);
      SDL_FreeSurface(icon);
    } else {
      Log::Warning("The window icon " + options_.iconFile + " can't be read: " + IMG_GetError());
    }
  }
  // Everything below uses the renderer. Returning here makes Ok() false, and the destructor still
  // destroys the window.
  if (renderer_ == nullptr) return;
  ApplyHostOptions(options_, renderer_.get());
  // The interface gets the file the plain face resolved to, so both draw with one font; the path
  // is empty when none opens.
  imgui_ = std::make_unique<SdlImGui>(renderer_->Native(),
                                      renderer_->Text().FontPath(FontFace::Plain), 16);
  imgui_->SetStyle(options_.guiStyle);
  InstallGui(imgui_.get());
  if (options_.audio) {
    // Opened on a worker once the first frame is shown: probing the drivers holds up no frame.
    audio_ = std::make_shared<SdlAudioBackend>(SdlAudioBackend::Opening::Later);
    AudioBackend::SetCurrent(audio_);
  } else {
    AudioBackend::SetCurrent(std::make_shared<NullAudioBackend>());
  }
  sleep_ = std::make_unique<SdlSleepControl>();
  // SDL sends typed text as events only while text input is on.
  SDL_StartTextInput();
  UpdateScreenSize();
}

SdlWindowHost::~SdlWindowHost() {
  // Dropped first, so that a full-screen change can't call into a host that is being taken apart.
  fullScreen_ = {};
  ui::TextMetrics::SetMeasurer({});
  InstallGui(nullptr);
  // Sound before video: the mixer's device belongs to SDL's audio subsystem, not the window.
  AudioBackend::SetCurrent(nullptr);
  audio_.reset();
  sleep_.reset();
  // Reverse order of making: the interface was built on the native renderer, and the renderer on
  // the window, so each goes before what it stands on.
  imgui_.reset();
  renderer_.reset();
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (videoStarted_) SdlRemoveClipboard();
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

std::unique_ptr<Clock> SdlWindowHost::MakeClock() {
  return std::make_unique<RealClock>();
}

Renderer* SdlWindowHost::GetRenderer() {
  return renderer_.get();
}

void SdlWindowHost::UpdateScreenSize() {
  Vec2 size = renderer_->OutputSize();
  // An output without area is ignored, so the screen keeps its last real size and nothing has to
  // divide by zero.
  if (size.x > 0 && size.y > 0) Screen::SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
}

void SdlWindowHost::ApplyFullScreen(bool fullScreen) {
  if (SDL_SetWindowFullscreen(window_, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::Warning(std::string("The window can't change to or from full screen: ") + SDL_GetError());
  }
}

// Matches the release as well as the press, so HandleEvent can keep both from the game.
bool SdlWindowHost::IsFullScreenToggle(const SDL_Event& event) {
  if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return false;
  SDL_Keycode key = event.key.keysym.sym;
  bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
  return key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER));
}

// Input is opened before the first event and finished after the last, so the events polled here
// make up one frame's input. Present reads hadEvents_ later in the frame.
void SdlWindowHost::PumpEvents(Runtime& runtime) {
  BeginInput();
  SDL_Event event;
  hadEvents_ = false;
  while (SDL_PollEvent(&event) != 0) {
    hadEvents_ = true;
    HandleEvent(runtime, event);
  }
  FinishInput(runtime);
}

void SdlWindowHost::HandleEvent(Runtime& runtime, const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      Application::Quit();
      runtime.RequestQuit();
      return;
    case SDL_WINDOWEVENT:
      HandleWindowEvent(runtime, event);
      return;
    case SDL_APP_WILLENTERBACKGROUND:
      runtime.NotifyWindow(WindowEvent::Hidden);
      return;
    case SDL_APP_DIDENTERFOREGROUND:
      runtime.NotifyWindow(WindowEvent::Shown);
      return;
    default:
      break;
  }
  if (IsFullScreenToggle(event)) {
    // Holding the key sends repeated presses, of which only the first toggles. The window itself
    // changes through the subscription to Screen, not here.
    if (event.type == SDL_KEYDOWN && event.key.repeat == 0) {
      Screen::SetFullScreen(!Screen::FullScreen());
    }
    return;
  }
  // Events come in window points; the screen (and the UI) counts drawable pixels, which a
  // high-DPI display has more of.
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  // Both sizes go along so that positions can be scaled: with a window of 800 × 600 points and
  // 1600 × 1200 pixels, the point (400, 300) is the pixel (800, 600).
  FeedSdlInput(GetInput(), event, {static_cast<float>(width), static_cast<float>(height)},
               renderer_->OutputSize());
}

void SdlWindowHost::HandleWindowEvent(Runtime& runtime, const SDL_Event& event) {
  switch (event.window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      runtime.NotifyWindow(WindowEvent::KeyboardFocusGained);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      runtime.NotifyWindow(WindowEvent::KeyboardFocusLost);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      runtime.NotifyWindow(WindowEvent::Minimized);
      break;
    case SDL_WINDOWEVENT_HIDDEN:
      runtime.NotifyWindow(WindowEvent::Hidden);
      break;
    case SDL_WINDOWEVENT_RESTORED:
      runtime.NotifyWindow(WindowEvent::Restored);
      break;
    case SDL_WINDOWEVENT_SHOWN:
      runtime.NotifyWindow(WindowEvent::Shown);
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      UpdateScreenSize();
      renderer_->InvalidateFrame();
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      // The window's contents may be lost though the draw lists are unchanged, so the next frame
      // can't be skipped as equal to the last.
      renderer_->InvalidateFrame();
      break;
    default:
      break;
  }
}

void SdlWindowHost::Render(Runtime&) {
  // Drawn at Present, once the immediate-mode interface tells whether it shows anything.
  ui_ = &Ui().BuildDrawList();
  BuildLetterbox(options_, renderer_->OutputSize(), bands_);
}

void SdlWindowHost::BeginGUI(Runtime& runtime) {
  BeginGuiPass();
  imgui_->BeginFrame(&GetInput(), renderer_->OutputSize(), runtime.GetTime().unscaledDeltaTime);
}

void SdlWindowHost::EndGUI(Runtime&) {
  imgui_->Finish();
  EndGuiPass();
}

void SdlWindowHost::Present(Runtime&) {
  // Dear ImGui draws straight into the target: a frame with a window, or after one, is whole.
  bool gui = imgui_->HasDrawing();
  // The last argument asks for a whole frame. If a window is shown in frame 1 and closed in frame
  // 2, guiShown_ is still true in frame 2, which wipes the window away; frame 3 may be skipped
  // again.
  bool drew = renderer_->DrawFrame(options_.clearColor, {ui_, &bands_}, gui || guiShown_);
  ui_ = nullptr;
  if (gui) imgui_->Draw();
  // Set after DrawFrame, which needs the previous frame's value.
  guiShown_ = gui;
  if (drew) renderer_->Present();
  // A frame with events isn't idle even if it drew nothing.
  idle_ = !drew && !hadEvents_;
  if (audio_ != nullptr) {
    // Called each frame after presenting, so the first call comes once the first frame is out, and
    // later calls must be harmless.
    audio_->Open();
    audio_->Update();
  }
}

void SdlWindowHost::WaitForEvents(double seconds) {
  // Clamped before the conversion: a negative wait becomes 0 and returns at once, 0.25 becomes 250
  // ms, and nothing waits longer than ten seconds.
  int milliseconds = static_cast<int>(std::clamp(seconds, 0.0, 10.0) * 1000);
  // Null: the event stays queued for the next PumpEvents.
  SDL_WaitEventTimeout(nullptr, milliseconds);
}

std::unique_ptr<AppHost> MakeWindowHost(const HostOptions& options) {
  auto host = std::make_unique<SdlWindowHost>(options);
  // The half-made host is destroyed on return, which releases whatever it had started.
  if (!host->Ok()) return nullptr;
  return host;
}

}  // namespace engine
