#pragma once

#include <string>
#include <string_view>

#include "engine/ui/graphic.h"

namespace engine::ui {

// A text drawn inside its rect. fontSize is in canvas units (pixels at scale 1).
class Text final : public Graphic {
 public:
  Text() { color = DefaultColor(); }

  // The ink a new Text starts with (black unless the program sets its own). Main thread only.
  static Color DefaultColor();
  static void SetDefaultColor(Color ink);
  // A factor on every text's drawn size, for players who want larger text (1: as designed).
  // Values outside 0.5..3 are brought into it. Main thread only.
  static float Scale();
  static void SetScale(float factor);
  // The most a renderer shrinks a text too wide for its box; what still overflows is cut.
  static constexpr float MIN_FIT = 0.5f;
  // fontSize as drawn, in canvas units: fontSize times Scale().
  float ScaledSize() const { return fontSize * Scale(); }

  std::string text;
  float fontSize = 24;
  TextAlign alignment = TextAlign::MiddleCenter;
  FontFace face = FontFace::Display;

  // Out of line: inlined into callers, g++ 12 mis-warns (-Wrestrict) on the assignment.
  void SetText(std::string_view value);
  const std::string& GetText() const { return text; }

  // A caret (a bar of the text's ink) before the byte at this index of a one-line text; < 0
  // draws none. Set by a text field while it has focus.
  int caretIndex = -1;

  void Populate(const DrawContext& context) const override;

 private:
  void AddCaret(const DrawContext& context) const;
};

}  // namespace engine::ui
