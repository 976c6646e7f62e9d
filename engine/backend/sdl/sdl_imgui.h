#pragma once

#include <string>
#include <unordered_map>

#include "engine/math.h"
#include "engine/platform/input.h"
#include "engine/ui/immediate_gui.h"

struct SDL_Renderer;
struct ImGuiContext;

namespace engine {

// The immediate-mode interface through Dear ImGui, drawn with its SDL_Renderer backend. Pointer
// input comes from the engine's Input (not SDL events), so scripted and real pointers both work.
// Per frame: BeginFrame, the OnGUI calls, then EndFrame, which draws into the renderer's target
// (after the engine's own draw list, before present).
class SdlImGui final : public ui::ImmediateGui {
 public:
  // Does not own `renderer`, which must outlive this object. `fontFile` (a TrueType file, e.g.
  // SdlText::FontPath(FontFace::Plain)) at `fontSize` pixels; empty, or a file that fails to
  // load (logged), keeps Dear ImGui's built-in font.
  explicit SdlImGui(SDL_Renderer* renderer, const std::string& fontFile = {}, float fontSize = 15);
  // Rounded windows in these colours.
  void SetStyle(const ui::GuiStyle& style);
  ~SdlImGui() override;
  SdlImGui(const SdlImGui&) = delete;
  SdlImGui& operator=(const SdlImGui&) = delete;

  // `input` may be null (no pointer); `screenSize` in pixels; `deltaTime` in seconds.
  void BeginFrame(const Input* input, Vec2 screenSize, float deltaTime);
  // Finish, then Draw.
  void EndFrame();
  // Ends the frame's interface without drawing it; then HasDrawing tells whether it shows
  // anything, and Draw draws it.
  void Finish();
  bool HasDrawing() const;
  void Draw();

  ui::GuiRect BeginWindow(int id, ui::GuiRect rect, std::string_view title) override;
  void EndWindow() override;
  void Label(ui::GuiRect rect, std::string_view text) override;
  bool Button(ui::GuiRect rect, std::string_view text) override;

 private:
  SDL_Renderer* renderer_;
  ImGuiContext* context_ = nullptr;
  bool inFrame_ = false;
  bool finished_ = false;     // rendered (Finish), not drawn yet
  bool releaseNext_ = false;  // a press and release in one frame: hold it down for one frame
  int widget_ = 0;            // ids for widgets of the same text
  // What each window returned last: a caller passing it back lets a user's drag stand.
  std::unordered_map<int, ui::GuiRect> returned_;
};

}  // namespace engine
