/*
 * Keeps the pointer to the current immediate-mode interface and builds a two-button dialog from
 * that interface's calls.
 */
#include "engine/ui/immediate_gui.h"

namespace engine::ui {

namespace {

ImmediateGui* current = nullptr;

}  // namespace

ImmediateGui* ImmediateGui::Current() {
  return current;
}

void ImmediateGui::SetCurrent(ImmediateGui* gui) {
  current = gui;
}

DialogChoice DialogBox(ImmediateGui& gui, int id, GuiRect& rect, std::string_view title,
                       std::string_view message, std::string_view firstButton,
                       std::string_view secondButton) {
  rect = gui.BeginWindow(id, rect, title);
  gui.Label({5, 20, rect.width, 20}, message);
  DialogChoice choice = DialogChoice::None;
  // Both buttons are issued on each pass, whatever the first returns, so neither vanishes on a
  // click; the second wins if both report one.
  if (gui.Button({5, 60, rect.width - 10, 20}, firstButton)) choice = DialogChoice::First;
  if (gui.Button({5, 100, rect.width - 10, 20}, secondButton)) choice = DialogChoice::Second;
  gui.EndWindow();
  return choice;
}

}  // namespace engine::ui
