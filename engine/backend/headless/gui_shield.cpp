#include "engine/backend/headless/gui_shield.h"

namespace engine {

bool GuiShield::Covers(Vec2 point, float screenHeight) const {
  for (const ui::GuiRect& rect : shown_) {
    // A point names a pixel counted from the bottom; the window's rows count from the top.
    if (rect.Contains(point.x, screenHeight - 1 - point.y)) return true;
  }
  return false;
}

ui::GuiRect GuiShield::BeginWindow(int id, ui::GuiRect rect, std::string_view title) {
  ui::GuiRect placed = inner_ != nullptr ? inner_->BeginWindow(id, rect, title) : rect;
  windows_.push_back(placed);
  return placed;
}

void GuiShield::EndWindow() {
  if (inner_ != nullptr) inner_->EndWindow();
}

void GuiShield::Label(ui::GuiRect rect, std::string_view text) {
  if (inner_ != nullptr) inner_->Label(rect, text);
}

bool GuiShield::Button(ui::GuiRect rect, std::string_view text) {
  return inner_ != nullptr && inner_->Button(rect, text);
}

}  // namespace engine
