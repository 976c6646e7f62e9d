/*
 * Finds which parts of the screen must be redrawn by comparing this frame's commands with a
 * remembered copy of the last frame's. Compare walks both by index, gives the old and new bounds
 * of each differing command to AddChange, and then rounds and clips the merged rectangles into
 * regions. The copy is updated during the same walk, so each call is the baseline for the next.
 */
#include "engine/render/frame_diff.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/render/shape_outline.h"

namespace engine {

namespace {

// Pixels around a command's quad it may still touch: rounding, a text's side bearings.
constexpr float MARGIN = 2;

// An empty rectangle is skipped, so its position does not stretch the result.
Rect Union(const Rect& a, const Rect& b) {
  if (a.width <= 0 || a.height <= 0) return b;
  if (b.width <= 0 || b.height <= 0) return a;
  float x = std::min(a.x, b.x), y = std::min(a.y, b.y);
  return {x, y, std::max(a.xMax(), b.xMax()) - x, std::max(a.yMax(), b.yMax()) - y};
}

Rect QuadBounds(const std::array<Vec2, 4>& corners) {
  float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
  for (Vec2 p : corners) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

// The same texture object, still alive (a new one may live at a gone one's address).
bool SameTexture(const std::weak_ptr<const Texture>& seen,
                 const std::shared_ptr<const Texture>& now) {
  // Compares ownership, not addresses. An expired pointer still has its owner, so it does not pass
  // for a null texture.
  bool sameOwner = !seen.owner_before(now) && !now.owner_before(seen);
  return sameOwner && (now == nullptr || !seen.expired());
}

// Strict comparisons: rectangles that share only an edge stay apart.
bool Overlaps(const Rect& a, const Rect& b) {
  return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

float Area(const Rect& r) {
  return r.width * r.height;
}

bool Finite(const Rect& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) &&
         std::isfinite(r.height);
}

}  // namespace

Rect CommandBounds(const DrawCommand& command, const FrameDiff::TextMeasure& measure) {
  if (command.kind == DrawCommand::Kind::PushClip) return command.clip;
  if (command.kind == DrawCommand::Kind::PopClip) return {};
  Rect r = QuadBounds(command.corners);
  if (command.kind == DrawCommand::Kind::Mesh) {
    if (command.mesh.empty()) return {};
    Vec2 low = command.mesh.front().position, high = low;
    for (const MeshVertex& v : command.mesh) {
      low = {std::min(low.x, v.position.x), std::min(low.y, v.position.y)};
      high = {std::max(high.x, v.position.x), std::max(high.y, v.position.y)};
    }
    r = {low.x, low.y, high.x - low.x, high.y - low.y};
  }
  QuadFrame frame;
  if (command.kind == DrawCommand::Kind::Text && measure && !command.text.empty() &&
      QuadFrame::From(command.corners, frame)) {
    // Placed as the renderer places it; a text wider than its rect overflows it.
    Vec2 size = measure(command.text, command.fontSize, command.face);
    // TextAlign lists three columns per row from the top, so MiddleRight, value 5, gives column 2
    // and row 1. Row 2 is the lower one and sits at y 0, as y points up.
    int column = static_cast<int>(command.align) % 3;
    int row = static_cast<int>(command.align) / 3;
    float x = column == 0 ? 0 : column == 1 ? (frame.width - size.x) / 2 : frame.width - size.x;
    float y = row == 2 ? 0 : row == 1 ? (frame.height - size.y) / 2 : frame.height - size.y;
    // A centred text 140 wide in a frame 100 wide starts at x = -20, so the bounds grow on both
    // sides.
    r = Union(r, QuadBounds(frame.Corners({x - 1, y - 1, size.x + 2, size.y + 2})));
  }
  return {r.x - MARGIN, r.y - MARGIN, r.width + 2 * MARGIN, r.height + 2 * MARGIN};
}

// A DrawCommand field that affects pixels must be both compared here and copied in Take, or its
// changes go unnoticed. A NaN radius or font size never equals itself, so such a command counts as
// changed every time.
bool FrameDiff::Seen::Same(const DrawCommand& c) const {
  return kind == c.kind && corners == c.corners && color == c.color && shape == c.shape &&
         radius == c.radius && SameTexture(texture, c.texture) &&
         version == (c.texture ? c.texture->Version() : 0) && uv == c.uv && text == c.text &&
         fontSize == c.fontSize && face == c.face && align == c.align && clip == c.clip &&
         mesh == c.mesh;
}

void FrameDiff::Seen::Take(const DrawCommand& c, const TextMeasure& measure) {
  kind = c.kind;
  corners = c.corners;
  color = c.color;
  shape = c.shape;
  radius = c.radius;
  // Held weakly, so remembering a command does not keep its texture alive.
  texture = c.texture;
  version = c.texture ? c.texture->Version() : 0;
  uv = c.uv;
  text.assign(c.text);
  fontSize = c.fontSize;
  face = c.face;
  align = c.align;
  clip = c.clip;
  mesh.assign(c.mesh.begin(), c.mesh.end());
  // Measured only when a command is taken; an unchanged one keeps its stored bounds.
  bounds = CommandBounds(c, measure);
}

void FrameDiff::AddChange(const Rect& bounds) {
  if (bounds.width <= 0 || bounds.height <= 0) return;
  Rect merged = bounds;
  // Absorb what it touches, until it touches nothing more.
  for (std::size_t i = 0; i < changed_.size();) {
    if (Overlaps(changed_[i], merged)) {
      merged = Union(merged, changed_[i]);
      changed_.erase(changed_.begin() + static_cast<std::ptrdiff_t>(i));
      // The grown rectangle may now reach entries already passed, so the scan starts again.
      i = 0;
    } else {
      ++i;
    }
  }
  changed_.push_back(merged);
  if (changed_.size() <= MAX_REGIONS) return;
  // Too many: merge the pair whose union adds the least area.
  std::size_t bestA = 0, bestB = 1;
  float bestGrowth = -1;
  for (std::size_t a = 0; a < changed_.size(); ++a) {
    for (std::size_t b = a + 1; b < changed_.size(); ++b) {
      // Two 10x10 squares with a 10 pixel gap side by side have a union of 300, so the growth is
      // 100. Entries do not overlap, so a negative bestGrowth can mean that no pair has been
      // tried.
      float growth = Area(Union(changed_[a], changed_[b])) - Area(changed_[a]) - Area(changed_[b]);
      if (bestGrowth < 0 || growth < bestGrowth) {
        bestGrowth = growth;
        bestA = a;
        bestB = b;
      }
    }
  }
  Rect pair = Union(changed_[bestA], changed_[bestB]);
  // bestB is the higher index, so erasing it first leaves bestA valid.
  changed_.erase(changed_.begin() + static_cast<std::ptrdiff_t>(bestB));
  changed_.erase(changed_.begin() + static_cast<std::ptrdiff_t>(bestA));
  // The pair may touch other entries, so it goes through the merge again. Three entries remain, so
  // this call ends with at most four.
  AddChange(pair);
}

FrameDiff::Change FrameDiff::Compare(std::initializer_list<const DrawList*> lists, Vec2 output,
                                     const TextMeasure& measure, std::vector<Rect>& regions) {
  // Even when everything is redrawn, the walk below still runs to refresh the remembered commands
  // and firstChanged_.
  bool everything = !valid_ || output != output_;
  changed_.clear();
  regions.clear();
  std::size_t index = 0;
  firstChanged_ = SIZE_MAX;
  for (const DrawList* list : lists) {
    if (list == nullptr) continue;
    for (const DrawCommand& command : *list) {
      if (index == seen_.size()) seen_.emplace_back();
      Seen& before = seen_[index];
      // Slots from count_ on are leftovers of longer frames, kept for their capacity, and must not
      // count as the last frame.
      if (index >= count_ || !before.Same(command)) {
        firstChanged_ = std::min(firstChanged_, index);
        // The old bounds must be added before Take overwrites them, or the place the command left
        // would not be redrawn.
        if (index < count_ && !everything) AddChange(before.bounds);
        before.Take(command, measure);
        if (!everything) AddChange(before.bounds);
      }
      ++index;
    }
  }
  // Commands of the last frame that are gone.
  for (std::size_t i = index; i < count_ && !everything; ++i) AddChange(seen_[i].bounds);
  // With no difference found this gives the command count; if five commands shrank to the same
  // first three, it gives 3.
  firstChanged_ = std::min(firstChanged_, index);
  count_ = index;
  output_ = output;
  valid_ = true;
  if (everything) return Change::Everything;
  float area = 0;
  for (const Rect& changed : changed_) {
    // Checked before clamping, because std::max and std::min below would turn a NaN into an
    // ordinary screen edge.
    if (!Finite(changed)) return Change::Everything;
    // Rounds outward to whole pixels: a span from 10.4 to 20.2 becomes 10 to 21.
    float x0 = std::max(0.0f, std::floor(changed.x)), y0 = std::max(0.0f, std::floor(changed.y));
    float x1 = std::min(output.x, std::ceil(changed.xMax()));
    float y1 = std::min(output.y, std::ceil(changed.yMax()));
    if (x1 <= x0 || y1 <= y0) continue;
    regions.push_back({x0, y0, x1 - x0, y1 - y0});
    area += (x1 - x0) * (y1 - y0);
  }
  if (regions.empty()) return Change::None;
  // Most of the frame: one whole redraw is cheaper than clipped passes.
  if (area >= 0.6f * output.x * output.y) return Change::Everything;
  return Change::Region;
}
}  // namespace engine
