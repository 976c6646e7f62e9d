#pragma once

#include <functional>
#include <string_view>

#include "engine/math.h"
#include "engine/render/draw_list.h"

namespace engine::ui {

// How large a text draws, for the UI code that places things by it (a text field's caret). The
// host installs its renderer's measure while it lives; without one, an estimate of 0.55 of the
// font size per code point on a line 1.2 font sizes high. Main thread only.
class TextMetrics {
 public:
  // Pixels wide and high of the text at `pixels` font size.
  using Measurer = std::function<Vec2(std::string_view text, float pixels, FontFace face)>;

  static Vec2 Measure(std::string_view text, float pixels, FontFace face);
  // Empty uninstalls.
  static void SetMeasurer(Measurer measurer);
};

}  // namespace engine::ui
