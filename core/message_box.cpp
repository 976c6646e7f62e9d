/*
 * Draws a two-button window in immediate mode while showTwoButtons is set; a press closes it and
 * raises that button's event.
 */
#include "core/message_box.h"

#include "engine/platform/screen.h"

namespace {

constexpr int WIDTH = 200;
constexpr int HEIGHT = 140;

}  // namespace

MessageBox::MessageBox() {
  // Centred once, at construction: an 800 by 600 screen gives x 300, y 230.
  windowRect = {static_cast<float>((engine::Screen::Width() - WIDTH) / 2),
                static_cast<float>((engine::Screen::Height() - HEIGHT) / 2), WIDTH, HEIGHT};
}

void MessageBox::OnGUI() {
  engine::ui::ImmediateGui* gui = engine::ui::ImmediateGui::Current();
  if (!showTwoButtons || gui == nullptr) return;
  windowRect = gui->BeginWindow(0, windowRect, Title);
  float width = windowRect.width;
  gui->Label({5, 20, width, 20}, Message);
  bool first = gui->Button({5, 60, width - 10, 20}, Button1Text);
  bool second = gui->Button({5, 100, width - 10, 20}, Button2Text);
  gui->EndWindow();
  if (first) {
    // Cleared before the event, so a handler can set it again to reopen the box.
    showTwoButtons = false;
    OnButton1Click.Raise(*this);
  } else if (second) {
    showTwoButtons = false;
    OnButton2Click.Raise(*this);
  }
}
