#pragma once

#include <vector>

#include "engine/math.h"
#include "engine/ui/immediate_gui.h"

namespace engine {

// Stands in front of a host's immediate-mode interface and remembers where its windows were on
// the last pass, so a press on a dialog does not also reach the UI underneath.
class GuiShield final : public ui::ImmediateGui {
 public:
  void SetInner(ui::ImmediateGui* inner) { inner_ = inner; }

  // Around each OnGUI pass.
  void BeginPass() { windows_.clear(); }
  void EndPass() { shown_.swap(windows_); }
  // Whether a window of the last pass covers the point (screen pixels, origin bottom-left).
  bool Covers(Vec2 point, float screenHeight) const;

  ui::GuiRect BeginWindow(int id, ui::GuiRect rect, std::string_view title) override;
  void EndWindow() override;
  void Label(ui::GuiRect rect, std::string_view text) override;
  bool Button(ui::GuiRect rect, std::string_view text) override;

 private:
  ui::ImmediateGui* inner_ = nullptr;
  std::vector<ui::GuiRect> windows_;
  std::vector<ui::GuiRect> shown_;
};

}  // namespace engine
