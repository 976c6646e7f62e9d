/*
 * Applies a program's host options to its text and computes the bars around a page of fixed
 * proportions. The first function sets the default text colour and, given a renderer, routes text
 * measuring to it and passes on the font choices. The second works from the options and the output
 * size alone, and shares no state with the first.
 */
#include "engine/backend/sdl/sdl_host_setup.h"

#include <algorithm>
#include <cmath>

#include "engine/backend/sdl/sdl_renderer.h"
#include "engine/backend/sdl/sdl_text.h"
#include "engine/render/draw_list.h"
#include "engine/ui/text.h"
#include "engine/ui/text_metrics.h"

namespace engine {

void ApplyHostOptions(const HostOptions& options, SdlRenderer* renderer) {
  ui::Text::SetDefaultColor(options.textColor);
  if (renderer == nullptr) return;
  // The measurer keeps the raw renderer pointer, so it must be replaced before the renderer is
  // destroyed.
  ui::TextMetrics::SetMeasurer([renderer](std::string_view line, float pixels, FontFace face) {
    return renderer->MeasureText(line, pixels, face);
  });
  SdlText& text = renderer->Text();
  if (!options.displayFontPattern.empty()) {
    text.SetFontPattern(FontFace::Display, options.displayFontPattern);
  }
  if (!options.plainFontPattern.empty()) {
    text.SetFontPattern(FontFace::Plain, options.plainFontPattern);
  }
  if (!options.displayFont.empty()) text.SetFontPath(FontFace::Display, options.displayFont);
  if (!options.plainFont.empty()) text.SetFontPath(FontFace::Plain, options.plainFont);
}

void BuildLetterbox(const HostOptions& options, Vec2 output, DrawList& bands) {
  // Cleared before the size check, so unusable sizes leave no bands from an earlier frame.
  bands.Clear();
  Vec2 reference = options.referenceSize;
  if (reference.x <= 0 || reference.y <= 0 || output.x <= 0 || output.y <= 0) return;
  // The smaller ratio lets the whole page fit: 1600x900 on 1000x1000 gives 0.625, a page of
  // 1000x562.5, a bottom band of 218 pixels and a top band of 219.
  float scale = std::min(output.x / reference.x, output.y / reference.y);
  Vec2 inner{reference.x * scale, reference.y * scale};
  // Whole pixels, so the bands meet the page without a seam.
  float left = std::floor((output.x - inner.x) / 2), bottom = std::floor((output.y - inner.y) / 2);
  float right = output.x - std::ceil(left + inner.x), top = output.y - std::ceil(bottom + inner.y);
  auto band = [&](Rect r) {
    if (r.width < 1 || r.height < 1) return;
    DrawCommand& command = bands.Add(DrawCommand::Kind::Shape);
    command.corners = DrawCommand::Quad(r);
    command.color = options.letterboxColor;
  };
  // The side bands take the full height and the other two only the width between them, so a
  // translucent colour is not laid twice over the corners.
  band({0, 0, left, output.y});
  band({output.x - right, 0, right, output.y});
  band({left, 0, output.x - left - right, bottom});
  band({left, output.y - top, output.x - left - right, top});
}

}  // namespace engine
