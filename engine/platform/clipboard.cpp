/*
 * Passes clipboard text to the installed backend's functions, or keeps it in a process-wide string
 * when the backend lacks the function.
 */
#include "engine/platform/clipboard.h"

#include <utility>

namespace engine {

namespace {

struct State {
  Clipboard::Backend backend;
  std::string local;  // the in-process clipboard
};

State& Shared() {
  static State state;
  return state;
}

}  // namespace

bool Clipboard::SetText(const std::string& text) {
  State& state = Shared();
  if (state.backend.setText) return state.backend.setText(text);
  state.local = text;
  return true;
}

std::string Clipboard::GetText() {
  State& state = Shared();
  if (state.backend.getText) return state.backend.getText();
  return state.local;
}

void Clipboard::SetBackend(Backend backend) {
  // The local text is left alone, so it is readable again once an empty backend is installed.
  Shared().backend = std::move(backend);
}

}  // namespace engine
