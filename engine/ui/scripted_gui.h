#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/platform/input.h"
#include "engine/render/draw_list.h"
#include "engine/ui/immediate_gui.h"

namespace engine::ui {

// The immediate-mode interface without a window system: it records what each pass shows, lets a
// script or a test press a button by its text, clicks buttons with the pointer when given the
// frame's input, and draws plain windows into its own draw list (so headless captures show it).
class ScriptedGui final : public ImmediateGui {
 public:
  struct Widget {
    enum class Kind { Window, Label, Button } kind = Kind::Label;
    int windowId = 0;
    std::string text;    // the title of a window
    GuiRect screenRect;  // from the screen's top-left
  };

  // Starts a pass; `input` (may be null) clicks buttons, `screenSize` places the drawing.
  void BeginFrame(const Input* input, Vec2 screenSize);
  // Ends the pass; Drawing() then holds it.
  void EndFrame();

  GuiRect BeginWindow(int id, GuiRect rect, std::string_view title) override;
  void EndWindow() override;
  void Label(GuiRect rect, std::string_view text) override;
  bool Button(GuiRect rect, std::string_view text) override;

  // Queues a click on the button with this text for the next pass. False (nothing queued) when
  // the last finished pass showed no such button.
  bool Press(std::string_view buttonText);
  // What the last finished pass showed, in call order.
  const std::vector<Widget>& Shown() const { return shown_; }
  bool Shows(std::string_view text) const;
  const DrawList& Drawing() const { return drawing_; }

 private:
  GuiRect ToScreen(GuiRect local) const;
  void DrawBox(GuiRect screenRect, Color color);
  void DrawText(GuiRect screenRect, std::string_view text, TextAlign align);

  const Input* input_ = nullptr;
  Vec2 screenSize_;
  GuiRect window_;  // the open window, screen coordinates
  int windowId_ = -1;
  std::vector<Widget> pass_;
  std::vector<Widget> shown_;
  std::vector<std::string> pressed_;
  DrawList drawing_;
};

}  // namespace engine::ui
