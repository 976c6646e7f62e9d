#pragma once

#include <string>

#include "engine/core/behaviour.h"

// Keeps its object's text inside its rect's width: a long line (a Genius equation) shrinks, and
// grows back to the designed size when short; with `wrap`, words go on new lines instead (and
// at a larger text scale grow only as far as the lines fit the rect's height). Works
// when the text changes (a language file or the game sets it) and when the player's text scale
// does.
class FitText final : public engine::Behaviour {
 public:
  bool wrap = false;
  // The smallest size a shrinking line takes, in page units. An equation that would need less
  // goes on two lines instead, the result ("=17") on the second, each as large as fits.
  float floorSize = 10;

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  // The text's words in lines no wider than `width` at `size`, both in drawn units.
  std::string Wrapped(const std::string& text, float width, float size) const;

  float designed_ = 0;
  float scale_ = 1;       // the engine's text scale the last fit was made for
  std::string source_;    // the text as it was given, before this behaviour wrapped it
  std::string produced_;  // what this behaviour last wrote or saw
};
