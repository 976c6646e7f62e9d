#include "transitions/page_curl_book.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "transitions/motion_settings.h"
#include "transitions/screenshot_manager.h"

namespace {

using engine::Color;
using engine::DrawCommand;
using engine::MeshVertex;
using engine::Rect;
using engine::Vec2;

// Bands across the bend, each a slice of the page parallel to the fold, thin beside the fold's
// radius so the bend and its shading look smooth; cut along the fold into tiles, so no triangle
// is large: the software rasterizer walks each triangle's whole bounding box, and a long
// textured one overflows its arithmetic.
constexpr int FRONT_BANDS = 12;
constexpr int BACK_BANDS = 12;
constexpr int SHADOW_BANDS = 6;
constexpr float TILE = 64;
// The flat face is copied row by row, up to the fold.
constexpr int ROWS = 64;
// Neighbouring slices overlap by this much (page pixels), the later drawn over the earlier, so
// no pixel along their common line is left out between them.
constexpr float OVERLAP = 0.75f;
// The soft rim of the page's edges: screen pixels over which it fades into what lies beneath.
constexpr float FEATHER = 1.25f;
constexpr float PI = std::numbers::pi_v<float>;
constexpr Color PAPER_BACK = Color::Hex(0xF4EFE1);

float Dot(Vec2 a, Vec2 b) {
  return a.x * b.x + a.y * b.y;
}

float Ease(float t) {
  return t * t * (3 - 2 * t);
}

// The page bent around a cylinder lying on the fold line: what is past the fold rises over the
// cylinder and comes back face down on top of the flat part.
struct Curl {
  Vec2 normal;  // points from the page towards the corner that lifts
  float fold;   // the fold line: points p with Dot(p, normal) == fold
  float radius;

  float Depth(Vec2 p) const { return Dot(p, normal) - fold; }
  Vec2 Map(Vec2 p) const {
    float d = Depth(p);
    if (d <= 0) return p;
    float along = d < PI * radius ? radius * std::sin(d / radius) : -(d - PI * radius);
    return p + normal * (along - d);
  }
};

// What an edge of a slice is: a cut across the page, the rim of the bend, or the page's own edge.
enum class Edge { Cut, Rim, Page };

// A slice of the page, convex, in page pixels from its bottom-left; edges[i] runs from corner i
// to the next one.
struct Slice {
  std::vector<Vec2> corners;
  std::vector<Edge> edges;
};

// Keeps what lies on one side of the line Dot(p, axis) == level, below it or above; the cut
// takes the edge kind `cut`.
Slice Cut(const Slice& in, Vec2 axis, float level, bool keepBelow, Edge cut) {
  Slice out;
  const std::size_t n = in.corners.size();
  auto inside = [&](Vec2 p) { return keepBelow == (Dot(p, axis) <= level); };
  for (std::size_t i = 0; i < n; ++i) {
    Vec2 p = in.corners[i], q = in.corners[(i + 1) % n];
    bool pIn = inside(p), qIn = inside(q);
    auto crossing = [&] {
      float dp = Dot(p, axis) - level, dq = Dot(q, axis) - level;
      return p + (q - p) * (dp / (dp - dq));
    };
    if (pIn) {
      out.corners.push_back(p);
      out.edges.push_back(in.edges[i]);
      if (!qIn) {
        out.corners.push_back(crossing());
        out.edges.push_back(cut);
      }
    } else if (qIn) {
      out.corners.push_back(crossing());
      out.edges.push_back(in.edges[i]);
    }
  }
  return out;
}

// The part of a slice between two levels along an axis.
Slice Between(const Slice& in, Vec2 axis, float from, float to, Edge fromEdge = Edge::Cut,
              Edge toEdge = Edge::Cut) {
  return Cut(Cut(in, axis, from, false, fromEdge), axis, to, true, toEdge);
}

// Builds the meshes of slices, each corner lit (or faded) by its depth: the slices themselves, and
// a feather along their outer edges, drawn after them with blending.
class MeshWriter {
 public:
  MeshWriter(const Curl& curl, Vec2 origin, Vec2 size, Color base)
      : curl_(curl), origin_(origin), size_(size), base_(base) {}

  std::vector<MeshVertex> body, rim;
  // The light sets the corners' alpha instead of darkening them.
  bool fade = false;

  template <typename Light>
  void Add(const Slice& slice, Light light, bool feather) {
    const std::size_t n = slice.corners.size();
    if (n < 3) return;
    corners_.clear();
    Vec2 centre;
    for (Vec2 p : slice.corners) {
      float l = light(curl_.Depth(p));
      Color c = fade ? base_.WithAlpha(base_.a * l)
                     : Color{base_.r * l, base_.g * l, base_.b * l, base_.a};
      MeshVertex v{origin_ + curl_.Map(p), c, Vec2{p.x / size_.x, p.y / size_.y}};
      corners_.push_back(v);
      centre += v.position;
    }
    centre = centre / static_cast<float>(n);
    for (std::size_t i = 1; i + 1 < n; ++i) {
      body.insert(body.end(), {corners_[0], corners_[i], corners_[i + 1]});
    }
    if (!feather) return;
    for (std::size_t i = 0; i < n; ++i) {
      if (slice.edges[i] == Edge::Cut) continue;
      const MeshVertex& a = corners_[i];
      const MeshVertex& b = corners_[(i + 1) % n];
      Vec2 along = b.position - a.position;
      float length = along.Length();
      if (length < 1e-3f) continue;
      Vec2 out{along.y / length, -along.x / length};
      if (Dot(out, a.position - centre) < 0) out = out * -1;
      MeshVertex a2 = a, b2 = b;
      a2.position += out * FEATHER;
      b2.position += out * FEATHER;
      a2.color.a = 0;
      b2.color.a = 0;
      rim.insert(rim.end(), {a, b, b2, a, b2, a2});
    }
  }

 private:
  std::vector<MeshVertex> corners_;
  const Curl& curl_;
  Vec2 origin_, size_;
  Color base_;
};

}  // namespace

void PageCurlBook::Init() {
  page_ = firstPage;
  if (ScreenshotManager* manager = ScreenshotManager::Instance())
    if (auto capture = manager->GetScreenshotAsSprite()) page_ = capture;
  fade_ = MotionSettings::Reduced();
  held_ = false;
  progress_ = 0;
  if (page_ == nullptr) gameObject().SetActive(false);
}

void PageCurlBook::Hold(float progress) {
  held_ = true;
  progress_ = std::clamp(progress, 0.0f, 1.0f);
}

void PageCurlBook::Update() {
  if (held_ || page_ == nullptr) return;
  float length = fade_ ? fadeDuration : duration;
  progress_ = length > 0 ? progress_ + engine::Time::Current().unscaledDeltaTime / length : 1;
  if (progress_ >= 1) {
    progress_ = 1;
    // The turned page is not shown again: its capture is let go (the next one is taken on the
    // next scene change, with no page of the last one still held beside it).
    page_ = nullptr;
    gameObject().SetActive(false);
  }
}

void PageCurlBook::Populate(const engine::ui::DrawContext& context) const {
  if (page_ == nullptr || page_->texture == nullptr || progress_ >= 1) return;
  std::array<Vec2, 4> corners = context.screenFrame.localToWorld.Corners(context.screenFrame.rect);
  Rect page{corners[0].x, corners[0].y, corners[2].x - corners[0].x, corners[2].y - corners[0].y};
  if (fade_) {
    DrawCommand& command = context.list->Add(DrawCommand::Kind::Texture);
    command.corners = corners;
    command.texture = page_->texture;
    command.color = DrawColor().WithAlpha(DrawColor().a * (1 - progress_));
    return;
  }
  context.list->PushClip(page);
  DrawCurl(context, page);
  context.list->PopClip();
}

void PageCurlBook::DrawCurl(const engine::ui::DrawContext& context, Rect page) const {
  const float w = page.width, h = page.height;
  if (w <= 0 || h <= 0) return;
  Curl curl;
  curl.normal = Vec2{w, -h} * (1 / std::hypot(w, h));
  curl.radius = 0.07f * std::min(w, h);
  const float start = Dot({w, 0}, curl.normal);
  const float end = Dot({0, h}, curl.normal) - PI * curl.radius;
  curl.fold = start + (end - start) * Ease(progress_);

  const Slice sheet{{{0, 0}, {0, h}, {w, h}, {w, 0}},
                    {Edge::Page, Edge::Page, Edge::Page, Edge::Page}};
  const Vec2 origin{page.x, page.y}, size{w, h};
  const Vec2 along{-curl.normal.y, curl.normal.x};
  const float length = Dot({w, h}, along);
  const float r = curl.radius;
  const float shadowWidth = 2.5f * r;
  // The shadow grows in as the corner lifts.
  const float shadowStrength = std::clamp((start - curl.fold) / shadowWidth, 0.0f, 1.0f);
  const Color tint = DrawColor();
  auto depth = [&](float d) { return curl.fold + d; };
  auto plain = [](float) { return 1.0f; };

  // The face of the page, flat up to the fold: row by row, what lies wholly before the fold is a
  // copy of the picture, and the rest up to the fold a slice.
  MeshWriter face(curl, origin, size, tint);
  for (int j = 0; j < ROWS; ++j) {
    const float y0 = std::round(page.y + h * static_cast<float>(j) / ROWS) - page.y;
    const float y1 = std::round(page.y + h * static_cast<float>(j + 1) / ROWS) - page.y;
    if (y1 <= y0) continue;
    // The normal points down the page, so the row meets the line first at its bottom.
    const float reach = (depth(0) - y0 * curl.normal.y) / curl.normal.x;
    const float x = std::clamp(std::floor(page.x + reach) - page.x, 0.0f, w);
    if (x > 0) {
      DrawCommand& copy = context.list->Add(DrawCommand::Kind::Texture);
      copy.corners = DrawCommand::Quad({page.x, page.y + y0, x, y1 - y0});
      copy.texture = page_->texture;
      copy.uv = {0, y0 / h, x / w, (y1 - y0) / h};
      copy.color = tint;
    }
    if (x >= w) continue;
    // From a pixel inside the copy: the copy's own edge may round either way.
    const float from = std::max(0.0f, x - 1);
    const Slice row{{{from, y0}, {from, y1}, {w, y1}, {w, y0}},
                    {Edge::Cut, Edge::Cut, Edge::Cut, Edge::Cut}};
    face.Add(Cut(row, curl.normal, depth(0) + OVERLAP, true, Edge::Cut), plain, false);
  }
  // A band parallel to the fold, in tiles along it.
  auto tiles = [&](MeshWriter& writer, const Slice& band, auto light, bool feather) {
    if (band.corners.size() < 3) return;
    float low = length, high = 0;
    for (Vec2 p : band.corners) {
      low = std::min(low, Dot(p, along));
      high = std::max(high, Dot(p, along));
    }
    for (float t = std::floor(low / TILE) * TILE; t < high; t += TILE) {
      // A veil laid twice would show darker where its tiles overlap.
      writer.Add(Between(band, along, t, t + TILE + (writer.fade ? 0 : OVERLAP)), light, feather);
    }
  };
  // The shadow the lifted page throws on the flat face just before the fold: a veil of ink
  // laid over it.
  auto shadow = [&](float d) {
    float near = std::max(0.0f, 1 + std::min(d, 0.0f) / shadowWidth);
    return 0.2f * shadowStrength * near * near;
  };
  MeshWriter veil(curl, origin, size, Color{0, 0, 0, tint.a});
  veil.fade = true;
  if (shadowStrength > 0) {
    for (int k = 0; k < SHADOW_BANDS; ++k) {
      float from = -shadowWidth * (1 - static_cast<float>(k) / SHADOW_BANDS);
      float to = -shadowWidth * (1 - static_cast<float>(k + 1) / SHADOW_BANDS);
      tiles(veil, Between(sheet, curl.normal, depth(from), depth(to)), shadow, false);
    }
  }
  // The depth k / bands of a quarter turn round the cylinder: bend(1, 1) is the rim, bend(2, 1)
  // where the back lies flat. Past the fold the face rises over the cylinder, seen only at the
  // page's edges under the lifted back.
  auto bend = [&](int k, int bands) { return PI / 2 * r * static_cast<float>(k) / bands; };
  // The face rising from the fold starts in the shadow's light, so the fold shows no seam.
  auto rising = [&](float d) {
    return (1 - shadow(0)) * (1 - 0.3f * std::sin(std::max(d, 0.0f) / r));
  };
  for (int k = 0; k < FRONT_BANDS; ++k) {
    // The last band ends at the rim: nothing past it to overlap.
    bool rim = k + 1 == FRONT_BANDS;
    tiles(face,
          Between(sheet, curl.normal, depth(bend(k, FRONT_BANDS)),
                  depth(bend(k + 1, FRONT_BANDS)) + (rim ? 0 : OVERLAP), Edge::Cut,
                  rim ? Edge::Rim : Edge::Cut),
          rising, true);
  }

  // The back of the page: over the top of the cylinder, its rim darkest, then lying flat face
  // down, plain paper; drawn last, it lies on top.
  MeshWriter paper(curl, origin, size, PAPER_BACK.WithAlpha(tint.a));
  auto over = [&](float d) {
    float angle = std::clamp(d / r, PI / 2, PI);
    return 0.8f + 0.2f * (angle - PI / 2) / (PI / 2);
  };
  for (int k = BACK_BANDS; k < 2 * BACK_BANDS; ++k) {
    tiles(
        paper,
        Between(sheet, curl.normal, depth(bend(k, BACK_BANDS)),
                depth(bend(k + 1, BACK_BANDS)) + OVERLAP, k == BACK_BANDS ? Edge::Rim : Edge::Cut),
        over, true);
  }
  // The flat back in square tiles too.
  const float deepest = Dot({w, 0}, curl.normal) - curl.fold;
  for (float d = bend(2, 1); d < deepest; d += TILE) {
    tiles(paper, Between(sheet, curl.normal, depth(d), depth(d + TILE) + OVERLAP), plain, true);
  }

  for (std::vector<MeshVertex>* mesh :
       {&face.body, &face.rim, &veil.body, &paper.body, &paper.rim}) {
    if (mesh->empty()) continue;
    DrawCommand& command = context.list->Add(DrawCommand::Kind::Mesh);
    if (mesh == &face.body || mesh == &face.rim) command.texture = page_->texture;
    command.color = Color{1, 1, 1, 1};
    command.mesh.assign(mesh->begin(), mesh->end());
  }
}
