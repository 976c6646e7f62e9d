#pragma once

#include <memory>

#include "engine/render/texture.h"
#include "engine/ui/graphic.h"

namespace engine::ui {

enum class ImageShape { Rect, RoundedRect, Circle, Star };

// A picture filling its rect: a sprite tinted by the colour, or (without a sprite) a shape drawn
// by code in the colour. A shape may cast a drop shadow, usually offset down and to the right.
class Image final : public Graphic {
 public:
  ImageShape shape = ImageShape::Rect;
  float cornerRadius = 0.08f;      // RoundedRect: a fraction of the shorter side
  float starInnerRadius = 0.382f;  // Star: inner radius over outer radius
  // Zero for none; canvas units, x right and y up (so down-right is (+, -)).
  Vec2 shadowOffset;
  Color shadowColor{0, 0, 0, 0.25f};
  std::shared_ptr<const Sprite> sprite;
  // A sprite keeps its width-to-height ratio, centred in the rect.
  bool preserveAspect = false;

  void Populate(const DrawContext& context) const override;
};

// A texture (or part of it, `uvRect` in 0..1 from its bottom-left) filling its rect, tinted by the
// colour. Draws nothing without a texture.
class RawImage final : public Graphic {
 public:
  std::shared_ptr<const Texture> texture;
  Rect uvRect{0, 0, 1, 1};

  void Populate(const DrawContext& context) const override;
};

}  // namespace engine::ui
