/*
 * Decides who gets a press of the back key among the open layers and the screen under them.
 * Enabled layers sit in one shared list, and whoever acts on a press records the current frame,
 * which turns away everyone else who asks in that frame. Both the layers' Update and the screens'
 * ScreenMayTake go through this same test.
 */
#include "shell/back_key.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/runtime.h"
#include "engine/platform/input.h"

namespace {

// The layers open now, in the order they opened.
std::vector<engine::Handle<BackKeyLayer>>& Open() {
  static std::vector<engine::Handle<BackKeyLayer>> open;
  return open;
}

// The frame in which a layer took the key: nothing else acts on that press.
std::int64_t takenFrame = -1;

std::int64_t Frame() {
  return engine::Runtime::Current().GetTime().frameCount;
}

bool Pressed() {
  const engine::Input* input = engine::Input::Current();
  return input != nullptr && input->GetKeyDown(engine::Key::Escape);
}

// The list runs in opening order and ">=" lets a later layer replace an equal one: orders 5, 9, 9
// give the third.
BackKeyLayer* Topmost() {
  BackKeyLayer* top = nullptr;
  for (const auto& handle : Open()) {
    BackKeyLayer* layer = handle.Get();
    if (layer != nullptr && (top == nullptr || layer->order >= top->order)) top = layer;
  }
  return top;
}

}  // namespace

bool BackKeyLayer::ScreenMayTake() {
  if (!Pressed() || takenFrame == Frame() || Topmost() != nullptr) return false;
  takenFrame = Frame();
  return true;
}

void BackKeyLayer::OnEnable() {
  Open().push_back(HandleAs<BackKeyLayer>());
}

void BackKeyLayer::OnDisable() {
  auto& open = Open();
  std::erase_if(open, [this](const engine::Handle<BackKeyLayer>& handle) {
    BackKeyLayer* layer = handle.Get();
    return layer == nullptr || layer == this;
  });
}

void BackKeyLayer::Update() {
  if (!Pressed() || takenFrame == Frame() || Topmost() != this) return;
  // Recorded before closing: once this layer is gone, the one below becomes topmost and its Update
  // may still run in this frame.
  takenFrame = Frame();
  if (close) {
    close();
  } else {
    engine::Destroy(gameObject());
  }
}
