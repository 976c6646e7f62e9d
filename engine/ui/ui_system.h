#pragma once

#include "engine/platform/input.h"
#include "engine/render/draw_list.h"
#include "engine/render/renderer.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_renderer.h"

namespace engine::ui {

// The UI's share of a frame, for a backend's FrameHost: ProcessInput at step 1 once the frame's
// input is fed, then Render at step 7 before the behaviours' OnGUI.
class UiSystem {
 public:
  EventSystem& Events() { return events_; }

  void ProcessInput(const Input& input) { events_.Process(input); }
  // The frame's UI draw list, rebuilt; valid until the next call.
  const DrawList& BuildDrawList() {
    renderer_.Build(list_);
    return list_;
  }
  void Render(Renderer& renderer) { renderer.Draw(BuildDrawList()); }

 private:
  EventSystem events_;
  UiRenderer renderer_;
  DrawList list_;
};

}  // namespace engine::ui
