#pragma once

#include "engine/backend/host.h"
#include "engine/render/draw_list.h"

namespace engine {

class SdlRenderer;

// What both hosts do with the program's HostOptions: the fonts of its renderer's text and the
// ink of new texts; the renderer also becomes the UI's text measure (ui::TextMetrics), which the
// host uninstalls when it goes.
void ApplyHostOptions(const HostOptions& options, SdlRenderer* renderer);

// The letterbox bands of HostOptions::referenceSize in letterboxColor, for a frame of `output`
// pixels, into `bands` (the caller's list, reused from frame to frame), to draw over the UI.
void BuildLetterbox(const HostOptions& options, Vec2 output, DrawList& bands);

}  // namespace engine
