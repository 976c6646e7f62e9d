#pragma once

#include <string>
#include <string_view>

#include "engine/math.h"

namespace engine::ui {

// The colours of immediate-mode windows in a window (the program's look; HostOptions::guiStyle).
struct GuiStyle {
  Color window{0.94f, 0.94f, 0.94f, 1};
  Color border{0, 0, 0, 0.35f};
  Color text{0, 0, 0, 1};
  Color title{0.82f, 0.82f, 0.82f, 1};
  Color button{0.26f, 0.59f, 0.98f, 0.4f};
  Color buttonHovered{0.26f, 0.59f, 0.98f, 1};
  Color buttonActive{0.06f, 0.53f, 0.98f, 1};
};

// A rectangle of the immediate-mode interface: pixels from the top-left corner of the screen
// (windows) or of the enclosing window (widgets inside it), y downward, as immediate-mode
// windows are usually placed.
struct GuiRect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;

  constexpr bool Contains(float px, float py) const {
    return px >= x && px < x + width && py >= y && py < y + height;
  }
  constexpr bool operator==(const GuiRect&) const = default;
};

// The immediate-mode interface behaviours draw with at the OnGUI step: each frame's calls
// describe that frame's windows and widgets, and a button call answers whether it was clicked.
// Widget calls are valid between BeginWindow and EndWindow. Implemented by Dear ImGui over SDL
// and by ScriptedGui (no window: drawn through the draw list, pressable by scripts and tests).
class ImmediateGui {
 public:
  virtual ~ImmediateGui() = default;

  // Starts the window `id` at `rect` with a title bar; returns the rectangle it has after this
  // pass (the user may have moved it), which the caller passes back on the next pass.
  virtual GuiRect BeginWindow(int id, GuiRect rect, std::string_view title) = 0;
  virtual void EndWindow() = 0;
  virtual void Label(GuiRect rect, std::string_view text) = 0;
  // True on the pass in which the button was clicked.
  virtual bool Button(GuiRect rect, std::string_view text) = 0;

  // The interface for this frame's OnGUI calls, set by the backend; null when there is none.
  static ImmediateGui* Current();
  static void SetCurrent(ImmediateGui* gui);
};

// Makes `gui` the current interface for its lifetime, then restores the previous one.
class ImmediateGuiScope {
 public:
  explicit ImmediateGuiScope(ImmediateGui& gui) : previous_(ImmediateGui::Current()) {
    ImmediateGui::SetCurrent(&gui);
  }
  ~ImmediateGuiScope() { ImmediateGui::SetCurrent(previous_); }
  ImmediateGuiScope(const ImmediateGuiScope&) = delete;
  ImmediateGuiScope& operator=(const ImmediateGuiScope&) = delete;

 private:
  ImmediateGui* previous_;
};

enum class DialogChoice { None, First, Second };

// A window with a title, a one-line message and two stacked buttons. Call it on every pass while
// the dialog shows; `rect` is updated with the window's position. A rectangle of 200 × 140 fits
// the layout: message at (5, 20), buttons at (5, 60) and (5, 100), each 20 high and 10 narrower
// than the window.
DialogChoice DialogBox(ImmediateGui& gui, int id, GuiRect& rect, std::string_view title,
                       std::string_view message, std::string_view firstButton,
                       std::string_view secondButton);

}  // namespace engine::ui
