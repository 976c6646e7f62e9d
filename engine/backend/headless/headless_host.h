#pragma once

#include <memory>

#include "engine/backend/host.h"
#include "engine/render/draw_list.h"
#include "engine/ui/scripted_gui.h"

namespace engine {

class AudioBackend;
class SdlRenderer;

// The host of headless runs (the script driver, tests, benchmarks): a fixed-size frame drawn
// offscreen in software, so the same run gives the same pixels on every machine; a manual clock
// at 1/60 s a frame; sound recorded by a NullAudioBackend; input only from QueueInput. The
// surface keeps its pixels, so a frame redraws only what changed since the last one.
class HeadlessHost final : public AppHost {
 public:
  explicit HeadlessHost(const HostOptions& options);
  ~HeadlessHost() override;

  std::unique_ptr<Clock> MakeClock() override;
  bool IsHeadless() const override { return true; }
  Renderer* GetRenderer() override;
  ui::ScriptedGui* GetScriptedGui() override { return &gui_; }

  void PumpEvents(Runtime& runtime) override;
  void Render(Runtime& runtime) override;
  void BeginGUI(Runtime& runtime) override;
  void EndGUI(Runtime& runtime) override;

 private:
  HostOptions options_;
  std::unique_ptr<SdlRenderer> renderer_;
  ui::ScriptedGui gui_;
  DrawList bands_;
  const DrawList* ui_ = nullptr;  // this frame's UI, from Render to EndGUI
};

}  // namespace engine
