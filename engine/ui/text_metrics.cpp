/*
 * Measures text through one replaceable function shared by the whole program, falling back to an
 * estimate.
 */
#include "engine/ui/text_metrics.h"

#include "base/utf8.h"

namespace engine::ui {

namespace {

TextMetrics::Measurer& Installed() {
  static TextMetrics::Measurer measurer;
  return measurer;
}

}  // namespace

Vec2 TextMetrics::Measure(std::string_view text, float pixels, FontFace face) {
  if (Installed()) return Installed()(text, pixels, face);
  // Four code points at 20 pixels give 44 by 24.
  return {0.55f * pixels * static_cast<float>(base::CountCodePoints(text)), 1.2f * pixels};
}

void TextMetrics::SetMeasurer(Measurer measurer) {
  Installed() = std::move(measurer);
}

}  // namespace engine::ui
