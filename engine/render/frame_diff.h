#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/render/draw_list.h"

namespace engine {

// What changed on screen between two frames, found by comparing their draw lists command by
// command: where something drew differently, the union of where it drew before and where it
// draws now. A renderer whose target keeps its pixels redraws only that region (or nothing), so
// a frame where one label changed costs that label, and an unchanged frame costs nothing.
// Whatever makes a frame look different shows in its draw list, so nothing has to be marked.
class FrameDiff {
 public:
  enum class Change { None, Region, Everything };

  // The pixels a text takes, for text that overflows its rect.
  using TextMeasure = std::function<Vec2(std::string_view text, float pixels, FontFace face)>;

  // Separate changed regions kept apart (a timer at the top, a score at the bottom); more are
  // merged.
  static constexpr std::size_t MAX_REGIONS = 4;

  // Compares the frame's lists (drawn in this order) with the last ones given, remembers them,
  // and, for Change::Region, fills `regions` (screen pixels, whole, within `output`).
  Change Compare(std::initializer_list<const DrawList*> lists, Vec2 output,
                 const TextMeasure& measure, std::vector<Rect>& regions);
  // The screen bounds of the command at this index of the lists last compared (counted across
  // the lists in order).
  Rect BoundsOf(std::size_t index) const { return seen_[index].bounds; }
  // The index of the first command of the lists last compared that differs from the one at its
  // place the time before (or that is new there); the number of commands when none differs. The
  // commands before it drew the same as in the last frame, whatever Compare reported.
  std::size_t FirstChanged() const { return firstChanged_; }
  // The next Compare reports Everything (the target's pixels were lost or drawn over).
  void Invalidate() { valid_ = false; }

 private:
  // What of a command decides its pixels; textures by identity and version.
  struct Seen {
    DrawCommand::Kind kind = DrawCommand::Kind::Shape;
    std::array<Vec2, 4> corners{};
    Color color;
    ShapeKind shape = ShapeKind::Rect;
    float radius = 0;
    std::weak_ptr<const Texture> texture;
    std::uint64_t version = 0;
    Rect uv;
    std::string text;
    float fontSize = 0;
    FontFace face = FontFace::Display;
    TextAlign align = TextAlign::MiddleCenter;
    Rect clip;
    std::vector<MeshVertex> mesh;
    Rect bounds;  // screen pixels it may touch

    bool Same(const DrawCommand& command) const;
    void Take(const DrawCommand& command, const TextMeasure& measure);
  };

  void AddChange(const Rect& bounds);

  std::vector<Seen> seen_;
  std::vector<Rect> changed_;
  std::size_t count_ = 0;
  std::size_t firstChanged_ = 0;
  Vec2 output_;
  bool valid_ = false;
};

// The screen pixels a command may touch (its quad's bounds, a text's overflow, a margin for
// antialiasing); a clip command's rect.
Rect CommandBounds(const DrawCommand& command, const FrameDiff::TextMeasure& measure);

}  // namespace engine
