#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/headless/gui_shield.h"
#include "engine/core/frame_host.h"
#include "engine/core/time.h"
#include "engine/math.h"
#include "engine/platform/input.h"
#include "engine/render/renderer.h"
#include "engine/ui/scripted_gui.h"
#include "engine/ui/ui_system.h"

namespace engine {

class Runtime;

// What the program tells the host about itself: the window's title and first size, its
// colours and fonts. The defaults are neutral; a program passes its own.
struct HostOptions {
  std::string title;
  // Pixels of the window's drawable area (shrunk to fit the display) or the headless frame.
  int width = DEFAULT_WIDTH;
  int height = DEFAULT_HEIGHT;
  // What shows where no UI draws.
  Color clearColor = Color::Hex(0x202020);
  // The ink of texts made from now on (ui::Text::SetDefaultColor).
  Color textColor{0, 0, 0, 1};
  // The font file of each face; empty: fontconfig's match for the pattern, else sans-serif
  // (see SdlText). A pattern is a fontconfig name such as "Comic Neue:bold".
  std::string displayFont;
  std::string plainFont;
  std::string displayFontPattern;
  std::string plainFontPattern;
  // A layout reference (e.g. a portrait 540 × 960): when the frame's shape differs, the bands
  // beside (or above and below) the largest centred rectangle of its shape are filled with
  // letterboxColor over the UI. Zero: no bands.
  Vec2 referenceSize;
  Color letterboxColor = Color::Hex(0x101010);
  // The immediate-mode windows' colours in a window (Dear ImGui's light look by default).
  ui::GuiStyle guiStyle;
  // Window: the icon the desktop shows for it (a PNG or another image SDL2_image reads); empty
  // or unreadable (logged): the desktop's default.
  std::string iconFile;
  // Window: wait for the display's refresh at Present.
  bool vsync = true;
  // Window: open the SDL2_mixer device (the app goes on silently when it fails).
  bool audio = true;
  // Headless: draw every frame offscreen so screenshots and captures see pixels.
  bool render = true;

  static constexpr int DEFAULT_WIDTH = 800;
  static constexpr int DEFAULT_HEIGHT = 600;
};

// The platform's half of the frame loop as an app sees it: a window or headless FrameHost that
// owns the frame's Input, the UI's input and render passes, the renderer and the immediate-mode
// interface, and installs the audio backend. Make one, make the Runtime with MakeClock(), then
// runtime.SetFrameHost(host). One per process at a time; main thread only.
//
// Frame steps: PumpEvents resets Input, feeds the platform's events (and queued script input),
// then lets the UI process it; Render clears and draws the UI; BeginGUI/EndGUI bracket OnGUI;
// Present shows the frame.
class AppHost : public FrameHost {
 public:
  ~AppHost() override;

  // The host alive, or null. Behaviours reach the frame's Input through Input::Current().
  static AppHost* Current();

  // The clock the Runtime should run on: real time in a window, 1/60 s a frame headless.
  virtual std::unique_ptr<Clock> MakeClock() = 0;
  virtual bool IsHeadless() const = 0;

  Input& GetInput() { return input_; }
  ui::UiSystem& Ui() { return ui_; }
  // Null when no renderer could be made (headless with rendering off).
  virtual Renderer* GetRenderer() = 0;
  // The headless immediate-mode interface, which scripts press by button text; null in a window.
  virtual ui::ScriptedGui* GetScriptedGui() { return nullptr; }

  // Runs at step 1 of the next frame, after Input is reset and before the UI processes it, in the
  // order queued: the script driver's presses, taps, focus and pause changes.
  void QueueInput(std::function<void(Runtime&, Input&)> action);

 protected:
  AppHost();
  // Resets Input; the caller feeds events, then FinishInput.
  void BeginInput();
  void FinishInput(Runtime& runtime);
  // Makes `gui` (behind the shield) the current immediate-mode interface; null uninstalls it.
  void InstallGui(ui::ImmediateGui* gui);
  void BeginGuiPass() { shield_.BeginPass(); }
  void EndGuiPass() { shield_.EndPass(); }

 private:
  Input input_;
  // What the UI sees while a press that began on an immediate-mode window lasts.
  Input shielded_;
  bool shieldedPress_ = false;
  ui::UiSystem ui_;
  GuiShield shield_;
  ui::ImmediateGui* previousGui_ = nullptr;
  bool guiInstalled_ = false;
  std::vector<std::function<void(Runtime&, Input&)>> queued_;
  std::vector<std::function<void(Runtime&, Input&)>> running_;
  AppHost* previous_ = nullptr;
};

// An SDL2 window (resizable, hardware renderer with software fallback, Dear ImGui, SDL2_mixer).
// Null, with a log line, when SDL has no video or no window can be made.
std::unique_ptr<AppHost> MakeWindowHost(const HostOptions& options);

// No window: an offscreen software renderer (when options.render), the scripted immediate-mode
// interface, a NullAudioBackend and a manual clock. Needs no display and no SDL video driver.
std::unique_ptr<AppHost> MakeHeadlessHost(const HostOptions& options);

}  // namespace engine
