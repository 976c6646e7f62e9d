/*
 * Turns text, images and raw textures into draw commands. Each Populate takes the rect in local
 * units, maps its corners to screen pixels with the frame's localToWorld and adds commands to the
 * context's list. What must lie underneath is added first: the shadow before its shape, the caret
 * before its text. The default text colour and the text scale are kept here as state shared by the
 * whole program.
 */
#include "engine/ui/graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/text_metrics.h"

namespace engine::ui {

namespace {

// Pixels per local unit along y: how large text of a given size shows on screen.
float VerticalScale(const Transform2D& t) {
  // The length of the mapped y axis, so rotation does not change it: (c, d) = (0, 2) and (-2, 0)
  // both give 2.
  return std::sqrt(t.c * t.c + t.d * t.d);
}

ShapeKind ToShapeKind(ImageShape shape) {
  switch (shape) {
    case ImageShape::RoundedRect:
      return ShapeKind::RoundedRect;
    case ImageShape::Circle:
      return ShapeKind::Ellipse;
    case ImageShape::Star:
      return ShapeKind::Star;
    // Leaves the switch for the shared return, which also covers a value outside the enum. Having
    // no default lets compilers warn when a new shape is not handled.
    case ImageShape::Rect:
      break;
  }
  return ShapeKind::Rect;
}

// The largest rect of the given width-to-height ratio, centred inside `rect`. A 200 × 100 rect
// with aspect 1 becomes 100 × 100, moved right by 50. A non-positive aspect or size returns the
// rect unchanged, which keeps the divisions valid.
Rect FitAspect(Rect rect, float aspect) {
  if (aspect <= 0 || rect.width <= 0 || rect.height <= 0) return rect;
  if (rect.width / rect.height > aspect) {
    float width = rect.height * aspect;
    return {rect.x + (rect.width - width) / 2, rect.y, width, rect.height};
  }
  float height = rect.width / aspect;
  return {rect.x, rect.y + (rect.height - height) / 2, rect.width, height};
}

}  // namespace

Color Graphic::DrawColor() const {
  return {color.r * stateTint.r, color.g * stateTint.g, color.b * stateTint.b,
          color.a * stateTint.a};
}

void Text::Populate(const DrawContext& context) const {
  // Ahead of the empty-text return, so an empty field still shows its caret.
  if (caretIndex >= 0) AddCaret(context);
  if (text.empty()) return;
  const LayoutFrame& frame = context.screenFrame;
  DrawCommand& command = context.list->Add(DrawCommand::Kind::Text);
  command.corners = frame.localToWorld.Corners(frame.rect);
  command.color = DrawColor();
  command.text = text;
  // Font size in screen pixels: a scaled size of 20 at 1.5 pixels per unit gives 30.
  command.fontSize = ScaledSize() * VerticalScale(frame.localToWorld);
  command.face = face;
  command.align = alignment;
}

void Image::Populate(const DrawContext& context) const {
  const LayoutFrame& frame = context.screenFrame;
  Color ink = DrawColor();
  // A sprite without a texture is treated like no sprite, and the shape is drawn instead.
  if (sprite != nullptr && sprite->texture != nullptr) {
    const Texture& texture = *sprite->texture;
    Rect area = frame.rect;
    if (preserveAspect && sprite->rect.height > 0) {
      area = FitAspect(area, sprite->rect.width / sprite->rect.height);
    }
    DrawCommand& command = context.list->Add(DrawCommand::Kind::Texture);
    command.corners = frame.localToWorld.Corners(area);
    command.color = ink;
    command.texture = sprite->texture;
    // At least 1, so a texture of zero size cannot cause a division by zero below.
    float width = static_cast<float>(std::max(texture.Width(), 1));
    float height = static_cast<float>(std::max(texture.Height(), 1));
    // From texels to fractions of the texture: a sprite at (64, 0) sized 64 × 32 in a 128 × 64
    // texture gives (0.5, 0, 0.5, 0.5).
    command.uv = {sprite->rect.x / width, sprite->rect.y / height, sprite->rect.width / width,
                  sprite->rect.height / height};
    return;
  }
  ShapeKind kind = ToShapeKind(shape);
  float radius = kind == ShapeKind::Star ? starInnerRadius : cornerRadius;
  if (shadowOffset != Vec2{}) {
    // Shifted in local units before mapping, so the offset scales and turns with the image.
    Rect shadow = frame.rect;
    shadow.x += shadowOffset.x;
    shadow.y += shadowOffset.y;
    DrawCommand& command = context.list->Add(DrawCommand::Kind::Shape);
    command.corners = frame.localToWorld.Corners(shadow);
    command.shape = kind;
    command.radius = radius;
    // Multiplied by the ink's alpha so the shadow fades with the image: 0.25 under an ink of 0.5
    // gives 0.125.
    command.color = shadowColor.WithAlpha(shadowColor.a * ink.a);
  }
  DrawCommand& command = context.list->Add(DrawCommand::Kind::Shape);
  command.corners = frame.localToWorld.Corners(frame.rect);
  command.shape = kind;
  command.radius = radius;
  command.color = ink;
}

void RawImage::Populate(const DrawContext& context) const {
  if (texture == nullptr) return;
  const LayoutFrame& frame = context.screenFrame;
  DrawCommand& command = context.list->Add(DrawCommand::Kind::Texture);
  command.corners = frame.localToWorld.Corners(frame.rect);
  command.color = DrawColor();
  command.texture = texture;
  command.uv = uvRect;
}

void Text::AddCaret(const DrawContext& context) const {
  const LayoutFrame& frame = context.screenFrame;
  float scale = VerticalScale(frame.localToWorld);
  // The widths below are divided by scale, so a collapsed transform draws no caret.
  if (scale <= 0) return;
  float pixels = ScaledSize() * scale;
  // Populate calls this only for an index of 0 or more, so the cast cannot wrap. The minimum
  // covers an index beyond the end of the text, which substr further down relies on.
  std::size_t at = std::min(static_cast<std::size_t>(caretIndex), text.size());
  // Measured as drawn (in pixels), then brought back to local units.
  float before = TextMetrics::Measure(std::string_view(text).substr(0, at), pixels, face).x / scale;
  float whole = text.empty() ? 0 : TextMetrics::Measure(text, pixels, face).x / scale;
  // Alignment values run three to a row, left to right and top to bottom: 5 gives column 2 and row
  // 1, the right edge at middle height.
  int column = static_cast<int>(alignment) % 3;
  int row = static_cast<int>(alignment) / 3;
  const engine::Rect& r = frame.rect;
  float start = column == 0 ? r.x : column == 1 ? r.x + (r.width - whole) / 2 : r.xMax() - whole;
  float height = std::min(r.height, ScaledSize() * 1.15f);
  float y = row == 2 ? r.y : row == 1 ? r.y + (r.height - height) / 2 : r.yMax() - height;
  // At least one local unit and at least two pixels: at scale 0.5 it is 4 units, or 2 pixels; at
  // scale 4 it is 1 unit, or 4 pixels.
  float width = std::max(1.0f, 2 / scale);
  DrawCommand& command = context.list->Add(DrawCommand::Kind::Shape);
  command.corners = frame.localToWorld.Corners({start + before - width / 2, y, width, height});
  command.color = DrawColor();
}

void Text::SetText(std::string_view value) {
  text.assign(value);
}

namespace {
Color defaultInk{0, 0, 0, 1};
float textScale = 1;
}  // namespace

Color Text::DefaultColor() {
  return defaultInk;
}

void Text::SetDefaultColor(Color ink) {
  defaultInk = ink;
}

float Text::Scale() {
  return textScale;
}

void Text::SetScale(float factor) {
  // NaN would pass through std::clamp, so non-finite factors become 1 first; a factor of 5 becomes
  // 3.
  textScale = std::isfinite(factor) ? std::clamp(factor, 0.5f, 3.0f) : 1.0f;
}

}  // namespace engine::ui
