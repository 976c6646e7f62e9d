#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/render/texture.h"

namespace engine {

// Shapes drawn by code, filling the command's quad.
enum class ShapeKind {
  Rect,
  RoundedRect,  // corner radius = `radius` × the shorter side
  Ellipse,      // a circle in a square quad
  Star,         // five points, inner radius = `radius` × outer radius (0 or less: 0.382)
};

enum class TextAlign {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

// Which face a text uses: the display face for tiles, titles and numbers; the plain one for small
// print. The backend finds the font files.
enum class FontFace { Display, Plain };

// A corner of a mesh's triangle: screen pixels (origin bottom-left, y up), its own colour (times
// the command's), and where it samples the texture, in 0..1 from the texture's bottom-left.
struct MeshVertex {
  Vec2 position;
  Color color;
  Vec2 uv;

  bool operator==(const MeshVertex&) const = default;
};

// One thing to draw. `corners` are screen pixels (origin bottom-left, y up) in the order
// bottom-left, top-left, top-right, bottom-right, with rotation and scale already applied.
struct DrawCommand {
  enum class Kind { Shape, Texture, Text, Mesh, PushClip, PopClip };

  Kind kind = Kind::Shape;
  std::array<Vec2, 4> corners{};
  Color color;  // fill for shapes, tint for textures, ink for text

  ShapeKind shape = ShapeKind::Rect;
  float radius = 0;

  std::shared_ptr<const Texture> texture;
  Rect uv{0, 0, 1, 1};  // part of the texture, in 0..1 from its bottom-left

  std::string text;
  float fontSize = 16;  // pixels
  FontFace face = FontFace::Display;
  TextAlign align = TextAlign::MiddleCenter;

  Rect clip;  // PushClip: screen pixels; nested clips intersect

  // Mesh: triangles, three vertices each, in painter's order; colours blend between corners, so
  // a corner of alpha 0 fades an edge. Textured when `texture` is set, plain colour otherwise.
  std::vector<MeshVertex> mesh;

  // The corners of an unrotated rectangle, in the order above.
  static constexpr std::array<Vec2, 4> Quad(Rect r) {
    return {Vec2{r.x, r.y}, Vec2{r.x, r.yMax()}, Vec2{r.xMax(), r.yMax()}, Vec2{r.xMax(), r.y}};
  }
};

// The frame's drawing, in painter's order (later commands on top). Reused across frames so an
// idle frame allocates nothing once the list has grown.
class DrawList {
 public:
  // Keeps the slots for reuse but lets go of their textures, so a texture no one else holds is
  // freed, and leaves the renderer's cache, by the next frame.
  void Clear();
  // A command slot to fill in; its previous contents are reset.
  DrawCommand& Add(DrawCommand::Kind kind);
  void PushClip(Rect clip);
  void PopClip();

  std::size_t Size() const { return size_; }
  const DrawCommand& operator[](std::size_t i) const { return commands_[i]; }
  const DrawCommand* begin() const { return commands_.data(); }
  const DrawCommand* end() const { return commands_.data() + size_; }

 private:
  std::vector<DrawCommand> commands_;
  std::size_t size_ = 0;
};

}  // namespace engine
