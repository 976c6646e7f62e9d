/*
 * Records and draws an immediate-mode interface pass by pass. BeginFrame() resets the pass, each
 * widget call then appends to pass_ and to the draw list, and EndFrame() turns pass_ into shown_.
 * Press() and Shows() look at shown_, so they answer for the last finished pass even while another
 * is running. A queued press waits in pressed_ until a Button() with the same text takes it.
 */
#include "engine/ui/scripted_gui.h"

#include <algorithm>

namespace engine::ui {

namespace {

constexpr Color WINDOW_COLOR = Color::Hex(0x2B2D42);
constexpr Color BUTTON_COLOR = Color::Hex(0x4A4E69);
constexpr Color INK = Color::Hex(0xFFFFFF);
constexpr float FONT_SIZE = 14;
constexpr float TITLE_HEIGHT = 18;

}  // namespace

void ScriptedGui::BeginFrame(const Input* input, Vec2 screenSize) {
  input_ = input;
  screenSize_ = screenSize;
  pass_.clear();
  drawing_.Clear();
  // A negative id means no window is open, so a window left open does not shift the next pass.
  windowId_ = -1;
}

void ScriptedGui::EndFrame() {
  std::swap(shown_, pass_);
  pass_.clear();
  // Presses that no button took are dropped here, so they cannot click a button appearing in a
  // later pass.
  pressed_.clear();
  input_ = nullptr;
}

// The rect is in screen coordinates even if another window is open; only the latest window is
// remembered, and its position offsets the widgets that follow.
GuiRect ScriptedGui::BeginWindow(int id, GuiRect rect, std::string_view title) {
  windowId_ = id;
  window_ = rect;
  pass_.push_back({Widget::Kind::Window, id, std::string(title), rect});
  DrawBox(rect, WINDOW_COLOR);
  DrawText({rect.x, rect.y, rect.width, TITLE_HEIGHT}, title, TextAlign::MiddleCenter);
  return rect;
}

void ScriptedGui::EndWindow() {
  windowId_ = -1;
}

void ScriptedGui::Label(GuiRect rect, std::string_view text) {
  GuiRect screen = ToScreen(rect);
  pass_.push_back({Widget::Kind::Label, windowId_, std::string(text), screen});
  DrawText(screen, text, TextAlign::MiddleLeft);
}

bool ScriptedGui::Button(GuiRect rect, std::string_view text) {
  GuiRect screen = ToScreen(rect);
  pass_.push_back({Widget::Kind::Button, windowId_, std::string(text), screen});
  DrawBox(screen, BUTTON_COLOR);
  DrawText(screen, text, TextAlign::MiddleCenter);

  auto queued = std::find(pressed_.begin(), pressed_.end(), text);
  if (queued != pressed_.end()) {
    // One entry serves one button: of two buttons with the same text, the first called takes the
    // press, and the second needs another entry.
    pressed_.erase(queued);
    return true;
  }
  if (input_ == nullptr || !input_->GetPointerUp()) return false;
  // The pointer names a pixel by its row from the bottom; the top row is screenSize_.y - 1.
  Vec2 pointer = input_->PointerPosition();
  // On a screen 600 high, pointer row 599 becomes 0, the top row in GUI coordinates.
  return screen.Contains(pointer.x, screenSize_.y - 1 - pointer.y);
}

bool ScriptedGui::Press(std::string_view buttonText) {
  bool shown = std::any_of(shown_.begin(), shown_.end(), [&](const Widget& widget) {
    return widget.kind == Widget::Kind::Button && widget.text == buttonText;
  });
  if (shown) pressed_.emplace_back(buttonText);
  return shown;
}

bool ScriptedGui::Shows(std::string_view text) const {
  return std::any_of(shown_.begin(), shown_.end(),
                     [&](const Widget& widget) { return widget.text == text; });
}

GuiRect ScriptedGui::ToScreen(GuiRect local) const {
  if (windowId_ < 0) return local;
  return {window_.x + local.x, window_.y + local.y, local.width, local.height};
}

void ScriptedGui::DrawBox(GuiRect screenRect, Color color) {
  DrawCommand& box = drawing_.Add(DrawCommand::Kind::Shape);
  // GUI rects count y down from the top, drawing counts it up from the bottom: on a screen 600
  // high, a box at y 10 with height 20 has its lower edge at 570.
  box.corners = DrawCommand::Quad({screenRect.x, screenSize_.y - screenRect.y - screenRect.height,
                                   screenRect.width, screenRect.height});
  box.shape = ShapeKind::RoundedRect;
  box.radius = 0.1f;
  box.color = color;
}

void ScriptedGui::DrawText(GuiRect screenRect, std::string_view text, TextAlign align) {
  if (text.empty()) return;
  DrawCommand& line = drawing_.Add(DrawCommand::Kind::Text);
  line.corners = DrawCommand::Quad({screenRect.x, screenSize_.y - screenRect.y - screenRect.height,
                                    screenRect.width, screenRect.height});
  line.text.assign(text);
  line.color = INK;
  line.fontSize = FONT_SIZE;
  line.face = FontFace::Plain;
  line.align = align;
}

}  // namespace engine::ui
