/*
 * Keeps track of the current host and routes each frame's input to the UI. Hosts link back to the
 * one before them, so destroying the current host restores its predecessor's input. Each frame,
 * BeginInput must come first, then the platform's events, then FinishInput, which runs the queued
 * actions before the UI reads anything.
 */
#include "engine/backend/host.h"
#include "engine/core/runtime.h"
#include "engine/platform/screen.h"

namespace engine {

namespace {

AppHost* current = nullptr;

// Where the UI sees a pointer that an immediate-mode window holds: on no object.
constexpr Vec2 NOWHERE{-1e6f, -1e6f};

}  // namespace

AppHost::AppHost() : previous_(current) {
  current = this;
  Input::SetCurrent(&input_);
}

AppHost::~AppHost() {
  InstallGui(nullptr);
  if (current == this) {
    current = previous_;
    Input::SetCurrent(previous_ != nullptr ? &previous_->GetInput() : nullptr);
  }
}

AppHost* AppHost::Current() {
  return current;
}

void AppHost::QueueInput(std::function<void(Runtime&, Input&)> action) {
  queued_.push_back(std::move(action));
}

void AppHost::InstallGui(ui::ImmediateGui* gui) {
  if (gui == nullptr) {
    if (guiInstalled_ && ui::ImmediateGui::Current() == &shield_) {
      ui::ImmediateGui::SetCurrent(previousGui_);
    }
    guiInstalled_ = false;
    shield_.SetInner(nullptr);
    return;
  }
  shield_.SetInner(gui);
  // Saved on the first install only; a second one would save the shield itself as its own
  // predecessor.
  if (!guiInstalled_) previousGui_ = ui::ImmediateGui::Current();
  ui::ImmediateGui::SetCurrent(&shield_);
  guiInstalled_ = true;
}

void AppHost::BeginInput() {
  input_.BeginFrame();
}

void AppHost::FinishInput(Runtime& runtime) {
  // An action may queue more (for the next frame): run a swapped-out batch.
  running_.swap(queued_);
  for (auto& action : running_) action(runtime, input_);
  running_.clear();

  if (input_.GetPointerDown()) {
    shieldedPress_ = shield_.Covers(input_.PointerPosition(), static_cast<float>(Screen::Height()));
  }
  if (!shieldedPress_) {
    ui_.ProcessInput(input_);
    return;
  }
  shielded_ = input_;
  shielded_.MovePointer(NOWHERE);
  ui_.ProcessInput(shielded_);
  // Cleared after the UI has processed the release, so it sees the whole press off every object.
  if (!input_.GetPointer()) shieldedPress_ = false;
}

}  // namespace engine
