#include "transitions/page_curl_book.h"

#include <algorithm>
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
using engine::Rect;
using engine::Vec2;

// Cells small beside the fold's radius, so the bend and its shading look smooth.
constexpr int CELLS_X = 36;
constexpr int CELLS_Y = 64;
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

struct Cell {
  std::array<Vec2, 4> corners;  // page pixels from the bottom-left, as DrawCommand orders them
  Rect uv;
  float depth;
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
  Curl curl;
  curl.normal = Vec2{w, -h} * (1 / std::hypot(w, h));
  curl.radius = 0.07f * std::min(w, h);
  const float start = Dot({w, 0}, curl.normal);
  const float end = Dot({0, h}, curl.normal) - PI * curl.radius;
  curl.fold = start + (end - start) * Ease(progress_);

  std::vector<Cell> cells;
  cells.reserve(CELLS_X * CELLS_Y);
  for (int j = 0; j < CELLS_Y; ++j) {
    for (int i = 0; i < CELLS_X; ++i) {
      Rect uv{static_cast<float>(i) / CELLS_X, static_cast<float>(j) / CELLS_Y, 1.0f / CELLS_X,
              1.0f / CELLS_Y};
      Rect local{uv.x * w, uv.y * h, uv.width * w, uv.height * h};
      Cell cell{DrawCommand::Quad(local), uv, curl.Depth(local.center())};
      cells.push_back(cell);
    }
  }
  // Painter's order: the flat page first, then the bent cells from the fold outward, so the page
  // coming back face down lies on top.
  std::stable_sort(cells.begin(), cells.end(),
                   [](const Cell& a, const Cell& b) { return a.depth < b.depth; });
  const Vec2 origin{page.x, page.y};
  const float shadowWidth = 2.5f * curl.radius;
  // The shadow grows in as the corner lifts.
  const float shadowStrength = std::clamp((start - curl.fold) / shadowWidth, 0.0f, 1.0f);
  const Color tint = DrawColor();
  for (const Cell& cell : cells) {
    float angle = std::max(cell.depth, 0.0f) / curl.radius;
    bool backSide = angle > PI / 2;
    DrawCommand& command =
        context.list->Add(backSide ? DrawCommand::Kind::Shape : DrawCommand::Kind::Texture);
    for (std::size_t k = 0; k < 4; ++k) command.corners[k] = origin + curl.Map(cell.corners[k]);
    float light = 1;
    if (cell.depth <= 0) {
      // The shadow the lifted page throws just before the fold.
      float near = std::max(0.0f, 1 + cell.depth / shadowWidth);
      light = 1 - 0.2f * shadowStrength * near * near;
    } else if (!backSide) {
      light = 1 - 0.3f * std::sin(angle);
    } else {
      // The rim of the bend is darkest; the back lying flat is plain paper.
      light = 0.8f + 0.2f * std::min(1.0f, (angle - PI / 2) / (PI / 2));
    }
    if (backSide) {
      command.color =
          Color{PAPER_BACK.r * light, PAPER_BACK.g * light, PAPER_BACK.b * light, tint.a};
    } else {
      command.texture = page_->texture;
      command.uv = cell.uv;
      command.color = Color{tint.r * light, tint.g * light, tint.b * light, tint.a};
    }
  }
}
