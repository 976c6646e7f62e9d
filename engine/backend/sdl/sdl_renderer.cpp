#include "engine/backend/sdl/sdl_renderer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include <SDL.h>

#include "engine/backend/sdl/renderer_choice.h"
#include "engine/backend/sdl/sdl_shape_cache.h"
#include "engine/backend/sdl/sdl_text.h"
#include "engine/log.h"
#include "engine/render/shape_outline.h"
#include "engine/ui/text.h"

namespace engine {

namespace {

std::uint8_t ToByte(float channel) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

SDL_Color ToSdl(Color c) {
  return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

// Clip edges beyond this many pixels are garbage; clamping keeps the int conversion defined.
constexpr float CLIP_LIMIT = 1e7f;
// How far beyond the frame, in frame sizes, a triangle may reach on the software renderer.
constexpr float MAX_GEOMETRY_REACH = 4;

bool AxisAligned(const std::array<Vec2, 4>& c) {
  constexpr float EPSILON = 1e-3f;
  auto same = [](float a, float b) { return std::abs(a - b) < EPSILON; };
  return same(c[0].x, c[1].x) && same(c[2].x, c[3].x) && same(c[0].y, c[3].y) &&
         same(c[1].y, c[2].y) && c[3].x > c[0].x && c[1].y > c[0].y;
}

bool Overlaps(const Rect& a, const Rect& b) {
  return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

int ToPixel(float v) {
  return static_cast<int>(std::lround(std::clamp(v, -CLIP_LIMIT, CLIP_LIMIT)));
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SDL_Surface* target)
    : renderer_(renderer), target_(target), text_(std::make_unique<SdlText>(renderer)) {
  measure_ = [this](std::string_view text, float pixels, FontFace face) {
    return text_->Measure(text, pixels, face);
  };
  SDL_RendererInfo info;
  software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  // A GPU fills triangles faster than it would switch textures.
  if (software_) shapes_ = std::make_unique<SdlShapeCache>(renderer_);
  if (target_ != nullptr) {
    outputFormat_ = target_->format->format;
  } else if (SDL_Window* window = SDL_RenderGetWindow(renderer_)) {
    outputFormat_ = SDL_GetWindowPixelFormat(window);
  }
}

SDL_FRect SdlRenderer::SdlRect(const std::array<Vec2, 4>& corners) const {
  return {corners[0].x, outputHeight_ - corners[1].y, corners[3].x - corners[0].x,
          corners[1].y - corners[0].y};
}

SdlRenderer::~SdlRenderer() {
  text_.reset();
  shapes_.reset();
  if (layer_.texture != nullptr) SDL_DestroyTexture(layer_.texture);
  for (auto& [key, entry] : textures_) SDL_DestroyTexture(entry.texture);
  SDL_DestroyRenderer(renderer_);
  if (target_) SDL_FreeSurface(target_);
}

Vec2 SdlRenderer::OutputSize() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

void SdlRenderer::Clear(Color color) {
  SDL_Color c = ToSdl(color);
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  SDL_RenderClear(renderer_);
}

void SdlRenderer::Present() {
  if (!target_) SDL_RenderPresent(renderer_);
}

void SdlRenderer::Draw(const DrawList& list) {
  // Before anything is uploaded: a texture that took the place of a gone one (a new capture of
  // the screen) is not held beside it.
  DropGoneTextures();
  if (shapes_ != nullptr) shapes_->NextFrame();
  DrawCommands(list, nullptr);
}

void SdlRenderer::DrawCommands(const DrawList& list, const Rect* region, std::size_t first,
                               std::size_t from, std::size_t to) {
  outputHeight_ = OutputSize().y;
  // Others drawing through the same SDL renderer (the immediate-mode UI) may change it.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  clips_.clear();
  clippedOut_ = false;
  // A region redraw clips everything to it: the bottom of the clip stack.
  if (region != nullptr) PushClip(*region);
  to = std::min(to, list.Size());
  for (std::size_t i = from; i < to; ++i) {
    const DrawCommand& command = list[i];
    switch (command.kind) {
      case DrawCommand::Kind::PushClip:
        PushClip(command.clip);
        continue;
      case DrawCommand::Kind::PopClip:
        if (clips_.size() > (region != nullptr ? 1u : 0u)) PopClip();
        continue;
      default:
        break;
    }
    if (clippedOut_) continue;
    if (region != nullptr && !Overlaps(diff_.BoundsOf(first + i), *region)) continue;
    if (command.kind == DrawCommand::Kind::Shape) DrawShape(command);
    if (command.kind == DrawCommand::Kind::Texture) DrawTexture(command);
    if (command.kind == DrawCommand::Kind::Text) DrawText(command);
    if (command.kind == DrawCommand::Kind::Mesh) DrawMesh(command);
  }
  clips_.clear();
  clippedOut_ = false;
  SDL_RenderSetClipRect(renderer_, nullptr);
}

bool SdlRenderer::DrawFrame(Color clear, std::initializer_list<const DrawList*> lists, bool force) {
  DropGoneTextures();
  if (shapes_ != nullptr) shapes_->NextFrame();
  FrameDiff::Change change = diff_.Compare(lists, OutputSize(), measure_, regions_);
  lastChange_ = change;
  if (change == FrameDiff::Change::None && !force) return false;
  // Only a software target keeps what it showed; a GPU's next buffer holds nothing known.
  if (force || !software_ || change == FrameDiff::Change::None) {
    change = FrameDiff::Change::Everything;
  }
  lastChange_ = change;
  const DrawList* bottom = lists.size() > 0 ? *lists.begin() : nullptr;
  UpdateLayer(clear, bottom);
  if (change == FrameDiff::Change::Everything) {
    regions_.clear();
    if (!CopyLayer(nullptr)) Clear(clear);
    for (const DrawList* list : lists) {
      if (list != nullptr) DrawCommands(*list, nullptr, 0, list == bottom ? layer_.count : 0);
    }
  } else {
    for (const Rect& region : regions_) RedrawRegion(clear, lists, region);
  }
  return true;
}

void SdlRenderer::RedrawRegion(Color clear, std::initializer_list<const DrawList*> lists,
                               const Rect& region) {
  SDL_Color c = ToSdl(clear);
  outputHeight_ = OutputSize().y;
  SDL_Rect rect{static_cast<int>(region.x), static_cast<int>(outputHeight_ - region.yMax()),
                static_cast<int>(region.width), static_cast<int>(region.height)};
  SDL_RenderSetClipRect(renderer_, nullptr);
  if (!CopyLayer(&rect)) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderFillRect(renderer_, &rect);
  }
  std::size_t first = 0;
  const DrawList* bottom = lists.size() > 0 ? *lists.begin() : nullptr;
  for (const DrawList* list : lists) {
    if (list == nullptr) continue;
    DrawCommands(*list, &region, first, list == bottom ? layer_.count : 0);
    first += list->Size();
  }
}

void SdlRenderer::UpdateLayer(Color clear, const DrawList* bottom) {
  if (!software_ || bottom == nullptr || layer_.unsupported) return;
  const Vec2 size = OutputSize();
  const std::size_t same = std::min(diff_.FirstChanged(), bottom->Size());
  if (layer_.count > 0 &&
      (same < layer_.count || size != layer_.size || !(clear == layer_.clear))) {
    layer_.count = 0;
    layer_.stableFrames = 0;
  }
  if (same < MIN_LAYER_COMMANDS) {
    layer_.stableFrames = 0;
    return;
  }
  layer_.stablePrefix = layer_.stableFrames == 0 ? same : std::min(layer_.stablePrefix, same);
  if (++layer_.stableFrames < LAYER_STABLE_FRAMES || layer_.count > 0) return;
  layer_.stableFrames = 0;
  // The layer ends outside every clip, so the commands after it start from an empty clip stack.
  std::size_t count = 0;
  int depth = 0;
  for (std::size_t i = 0; i < layer_.stablePrefix; ++i) {
    if (depth == 0) count = i;
    const DrawCommand::Kind kind = (*bottom)[i].kind;
    if (kind == DrawCommand::Kind::PushClip) ++depth;
    if (kind == DrawCommand::Kind::PopClip && depth > 0) --depth;
  }
  if (depth == 0) count = layer_.stablePrefix;
  if (count < MIN_LAYER_COMMANDS) return;
  if (layer_.texture == nullptr || size != layer_.size) {
    if (layer_.texture != nullptr) SDL_DestroyTexture(layer_.texture);
    layer_.texture = SDL_CreateTexture(renderer_, outputFormat_, SDL_TEXTUREACCESS_TARGET,
                                       static_cast<int>(size.x), static_cast<int>(size.y));
    Uint32 format = 0;
    // A texture of another format than the frame's would not hold the frame's pixels.
    if (layer_.texture == nullptr ||
        SDL_QueryTexture(layer_.texture, &format, nullptr, nullptr, nullptr) != 0 ||
        format != outputFormat_ || SDL_SetTextureBlendMode(layer_.texture, SDL_BLENDMODE_NONE)) {
      if (layer_.texture != nullptr) SDL_DestroyTexture(layer_.texture);
      layer_.texture = nullptr;
      layer_.unsupported = true;
      return;
    }
  }
  if (SDL_SetRenderTarget(renderer_, layer_.texture) != 0) return;
  Clear(clear);
  DrawCommands(*bottom, nullptr, 0, 0, count);
  SDL_SetRenderTarget(renderer_, nullptr);
  layer_.count = count;
  layer_.size = size;
  layer_.clear = clear;
}

bool SdlRenderer::CopyLayer(const SDL_Rect* rect) {
  if (layer_.count == 0) return false;
  SDL_RenderSetClipRect(renderer_, nullptr);
  return SDL_RenderCopy(renderer_, layer_.texture, rect, rect) == 0;
}

void SdlRenderer::DrawShape(const DrawCommand& command) {
  QuadFrame frame;
  if (command.color.a <= 0 || !QuadFrame::From(command.corners, frame)) return;
  SDL_Color color = ToSdl(command.color);
  if (command.shape == ShapeKind::Rect && AxisAligned(command.corners)) {
    SDL_FRect rect = SdlRect(command.corners);
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
    SDL_RenderFillRectF(renderer_, &rect);
    return;
  }
  if (!ShapeOutline(command, outline_)) return;
  BeginGeometry();
  Vec2 centre = (command.corners[0] + command.corners[2]) / 2;
  int first = AddVertex(centre, color, {0, 0});
  for (Vec2 p : outline_) AddVertex(p, color, {0, 0});
  int n = static_cast<int>(outline_.size());
  for (int i = 0; i < n; ++i) AddTriangle(first, first + 1 + i, first + 1 + (i + 1) % n);
  if (!WithinReach()) return;
  if (shapes_ != nullptr && shapes_->Draw(vertices_, indices_, 1)) return;
  // An opaque fill needs no blend, which the software rasterizer does far faster (same pixels:
  // a blend at full alpha writes the colour as it is).
  bool opaque = color.a == 255;
  if (opaque) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SubmitGeometry(nullptr);
  if (opaque) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::BeginGeometry() {
  vertices_.clear();
  indices_.clear();
  // SDL's software renderer draws two consecutive triangles that it takes for a rectangle as one
  // rectangle, and misjudges rotated ones; a point-sized triangle between keeps pairs apart.
  if (software_) vertices_.push_back({{-1, -1}, {0, 0, 0, 0}, {0, 0}});
}

int SdlRenderer::AddVertex(Vec2 screen, SDL_Color color, SDL_FPoint uv) {
  SDL_FPoint p{screen.x, outputHeight_ - screen.y};
  // The software rasterizer truncates positions to half pixels; rounding first removes the bias
  // up and left that truncation would give every shape.
  if (software_) p = {std::round(p.x * 2) / 2, std::round(p.y * 2) / 2};
  vertices_.push_back({p, color, uv});
  return static_cast<int>(vertices_.size()) - 1;
}

void SdlRenderer::AddTriangle(int a, int b, int c) {
  if (software_ && !indices_.empty()) indices_.insert(indices_.end(), {0, 0, 0});
  indices_.insert(indices_.end(), {a, b, c});
}

bool SdlRenderer::WithinReach() {
  // SDL's software rasterizer overruns its target on triangles reaching far beyond it.
  if (!software_) return true;
  const Vec2 size = OutputSize();
  const float reach = MAX_GEOMETRY_REACH * std::max(size.x, size.y);
  for (const SDL_Vertex& v : vertices_) {
    if (std::abs(v.position.x) <= reach && std::abs(v.position.y) <= reach) continue;
    if (!warnedGeometry_) {
      Log::Warning("A shape reaching far beyond the frame is not drawn");
      warnedGeometry_ = true;
    }
    return false;
  }
  return true;
}

void SdlRenderer::SubmitGeometry(SDL_Texture* texture) {
  if (!WithinReach()) return;
  SDL_RenderGeometry(renderer_, texture, vertices_.data(), static_cast<int>(vertices_.size()),
                     indices_.data(), static_cast<int>(indices_.size()));
}

void SdlRenderer::DrawQuad(const std::array<Vec2, 4>& corners, Rect uv, SDL_Texture* texture,
                           Color color) {
  SDL_Color c = ToSdl(color);
  if (AxisAligned(corners)) {
    // A copy samples texel centres exactly, where the triangle path stretches by a texel.
    int w = 0, h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    SDL_Rect source{static_cast<int>(std::lround(std::min(uv.x, uv.xMax()) * w)),
                    static_cast<int>(std::lround(std::min(uv.y, uv.yMax()) * h)),
                    static_cast<int>(std::lround(std::abs(uv.width) * w)),
                    static_cast<int>(std::lround(std::abs(uv.height) * h))};
    SDL_FRect target = SdlRect(corners);
    // SDL puts the texture's first row at the top; flip when v grows upward instead.
    int flip = (uv.width < 0 ? SDL_FLIP_HORIZONTAL : 0) | (uv.height > 0 ? SDL_FLIP_VERTICAL : 0);
    SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(texture, c.a);
    SDL_RenderCopyExF(renderer_, texture, &source, &target, 0, nullptr,
                      static_cast<SDL_RendererFlip>(flip));
    return;
  }
  SDL_SetTextureColorMod(texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(texture, 255);
  BeginGeometry();
  int first = AddVertex(corners[0], c, {uv.x, uv.y});
  AddVertex(corners[1], c, {uv.x, uv.yMax()});
  AddVertex(corners[2], c, {uv.xMax(), uv.yMax()});
  AddVertex(corners[3], c, {uv.xMax(), uv.y});
  AddTriangle(first, first + 1, first + 2);
  AddTriangle(first, first + 2, first + 3);
  SubmitGeometry(texture);
}

void SdlRenderer::DrawTexture(const DrawCommand& command) {
  QuadFrame frame;
  const Rect& uv = command.uv;
  // Negative sizes mirror; anything far outside 0..1 (or NaN) is garbage.
  bool uvUsable = std::abs(uv.x) <= 2 && std::abs(uv.y) <= 2 && std::abs(uv.width) <= 2 &&
                  std::abs(uv.height) <= 2;
  if (!command.texture || command.color.a <= 0 || !uvUsable ||
      !QuadFrame::From(command.corners, frame)) {
    return;
  }
  SDL_Texture* texture = Upload(command.texture);
  // Image rows go up from the bottom as they are stored, so the texture's first row is the
  // image's bottom and uv needs no flip.
  if (texture) DrawQuad(command.corners, command.uv, texture, command.color);
}

void SdlRenderer::DrawMesh(const DrawCommand& command) {
  const std::size_t count = command.mesh.size() / 3 * 3;
  if (count == 0 || command.color.a <= 0) return;
  SDL_Texture* texture = command.texture ? Upload(command.texture) : nullptr;
  if (command.texture && texture == nullptr) return;
  if (texture != nullptr) {
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
  }
  const Color tint = command.color;
  // An opaque plain mesh needs no blend, which the software rasterizer does far faster.
  bool opaque = texture == nullptr;
  BeginGeometry();
  for (std::size_t i = 0; i < count; i += 3) {
    int first = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      const MeshVertex& v = command.mesh[i + k];
      if (!std::isfinite(v.position.x) || !std::isfinite(v.position.y)) return;
      Color c{v.color.r * tint.r, v.color.g * tint.g, v.color.b * tint.b, v.color.a * tint.a};
      SDL_Color color = ToSdl(c);
      opaque = opaque && color.a == 255;
      int index = AddVertex(v.position, color, {v.uv.x, v.uv.y});
      if (k == 0) first = index;
    }
    AddTriangle(first, first + 1, first + 2);
  }
  if (opaque) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SubmitGeometry(texture);
  if (opaque) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::DrawText(const DrawCommand& command) {
  QuadFrame frame;
  if (command.text.empty() || command.color.a <= 0 || !QuadFrame::From(command.corners, frame)) {
    return;
  }
  SdlText::Rendered rendered =
      text_->Render(command.text, command.fontSize, command.face, command.align);
  if (!rendered.texture) return;
  float w = static_cast<float>(rendered.width), h = static_cast<float>(rendered.height);
  // Rendered text has its rows from the top, so v runs downward.
  Rect uv{0, 1, 1, -1};
  // A text too long for its box is shrunk into it down to half its size; beyond, its end is cut.
  if (w > frame.width && frame.width > 0) {
    const float scale = std::max(frame.width / w, ui::Text::MIN_FIT);
    h *= scale;
    uv.width = frame.width / (w * scale);
    w = frame.width;
  }
  int column = static_cast<int>(command.align) % 3;
  int row = static_cast<int>(command.align) / 3;  // 0 upper, 1 middle, 2 lower
  float x = column == 0 ? 0 : column == 1 ? (frame.width - w) / 2 : frame.width - w;
  float y = row == 2 ? 0 : row == 1 ? (frame.height - h) / 2 : frame.height - h;
  // Whole pixels keep unrotated text crisp.
  Rect local{std::round(x), std::round(y), w, h};
  DrawQuad(frame.Corners(local), uv, rendered.texture, command.color);
}

SDL_Texture* SdlRenderer::Upload(const std::shared_ptr<const Texture>& texture) {
  const Image& image = texture->GetImage();
  if (image.Empty()) return nullptr;
  Uploaded& entry = textures_[texture.get()];
  // An expired owner means a new texture was made at a gone one's address.
  bool stale =
      entry.owner.expired() || entry.width != image.Width() || entry.height != image.Height();
  if (stale && entry.texture) {
    SDL_DestroyTexture(entry.texture);
    entry.texture = nullptr;
  }
  if (!entry.texture) {
    entry.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                      image.Width(), image.Height());
    if (!entry.texture) {
      Log::Warning(std::string("A texture could not be uploaded: ") + SDL_GetError());
      textures_.erase(texture.get());
      return nullptr;
    }
    SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
    entry.owner = texture;
    entry.width = image.Width();
    entry.height = image.Height();
    entry.version = 0;
  }
  SDL_SetTextureScaleMode(entry.texture, texture->Filter() == TextureFilter::Linear
                                             ? SDL_ScaleModeLinear
                                             : SDL_ScaleModeNearest);
  if (entry.version != texture->Version()) {
    SDL_UpdateTexture(entry.texture, nullptr, image.Bytes().data(), image.Width() * 4);
    entry.version = texture->Version();
  }
  return entry.texture;
}

void SdlRenderer::DropGoneTextures() {
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.owner.expired()) {
      SDL_DestroyTexture(it->second.texture);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

void SdlRenderer::PushClip(Rect clip) {
  PixelRect r;
  if (std::isfinite(clip.x) && std::isfinite(clip.y) && std::isfinite(clip.width) &&
      std::isfinite(clip.height)) {
    r.x = ToPixel(clip.x);
    r.y = ToPixel(clip.y);
    r.width = std::max(0, ToPixel(clip.xMax()) - r.x);
    r.height = std::max(0, ToPixel(clip.yMax()) - r.y);
  }
  if (!clips_.empty()) {
    const PixelRect& outer = clips_.back();
    int x0 = std::max(r.x, outer.x), y0 = std::max(r.y, outer.y);
    int x1 = std::min(r.x + r.width, outer.x + outer.width);
    int y1 = std::min(r.y + r.height, outer.y + outer.height);
    r = PixelRect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
  }
  clips_.push_back(r);
  ApplyClip();
}

void SdlRenderer::PopClip() {
  if (clips_.empty()) return;
  clips_.pop_back();
  ApplyClip();
}

void SdlRenderer::ApplyClip() {
  if (clips_.empty()) {
    clippedOut_ = false;
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  const PixelRect& r = clips_.back();
  clippedOut_ = r.width == 0 || r.height == 0;
  if (clippedOut_) return;
  SDL_Rect rect{r.x, static_cast<int>(outputHeight_) - (r.y + r.height), r.width, r.height};
  SDL_RenderSetClipRect(renderer_, &rect);
}

Image SdlRenderer::ReadPixels(int x, int y, int width, int height) {
  if (width <= 0 || height <= 0) return {};
  Image image(width, height);
  if (image.Empty()) return image;
  Vec2 size = OutputSize();
  int outW = static_cast<int>(size.x), outH = static_cast<int>(size.y);
  // Only the part inside the output is read; the rest stays transparent.
  long x0 = std::max<long>(x, 0), y0 = std::max<long>(y, 0);
  long x1 = std::min<long>(static_cast<long>(x) + width, outW);
  long y1 = std::min<long>(static_cast<long>(y) + height, outH);
  if (x0 >= x1 || y0 >= y1) return image;
  int w = static_cast<int>(x1 - x0), h = static_cast<int>(y1 - y0);
  SDL_Rect rect{static_cast<int>(x0), outH - static_cast<int>(y1), w, h};
  // Read straight into the image's rows (no copy of a whole frame on the side), then turn them
  // over: SDL's first row is the top one, the image counts rows from the bottom.
  const std::size_t pitch = static_cast<std::size_t>(width) * 4;
  std::uint8_t* first = &image.Bytes()[static_cast<std::size_t>(y0 - y) * pitch +
                                       static_cast<std::size_t>(x0 - x) * 4];
  if (SDL_RenderReadPixels(renderer_, &rect, SDL_PIXELFORMAT_RGBA32, first,
                           static_cast<int>(pitch)) != 0) {
    Log::Warning(std::string("Reading the frame's pixels failed: ") + SDL_GetError());
    return Image(width, height);
  }
  const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
  for (int top = 0, bottom = h - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(first + top * pitch, first + top * pitch + rowBytes, first + bottom * pitch);
  }
  return image;
}

Vec2 SdlRenderer::MeasureText(std::string_view text, float fontSize, FontFace face) {
  return text_->Measure(text, fontSize, face);
}

std::unique_ptr<SdlRenderer> MakeOffscreenRenderer(int width, int height) {
  if (width <= 0 || height <= 0 || width > Image::MAX_SIDE || height > Image::MAX_SIDE) {
    Log::Error("Offscreen renderer refused: size " + std::to_string(width) + "x" +
               std::to_string(height));
    return nullptr;
  }
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
  if (!surface) {
    Log::Error(std::string("Offscreen surface could not be made: ") + SDL_GetError());
    return nullptr;
  }
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  if (!renderer) {
    Log::Error(std::string("Offscreen renderer could not be made: ") + SDL_GetError());
    SDL_FreeSurface(surface);
    return nullptr;
  }
  return std::make_unique<SdlRenderer>(renderer, surface);
}

namespace {

// The GL_RENDERER of an OpenGL renderer's context (current once SDL has made the renderer);
// empty for another kind.
std::string GlRendererName(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return {};
  if (std::string_view(info.name).rfind("opengl", 0) != 0) return {};
  constexpr unsigned GL_RENDERER_NAME = 0x1F01;
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString != nullptr ? getString(GL_RENDERER_NAME) : nullptr;
  return name != nullptr ? reinterpret_cast<const char*>(name) : std::string();
}

SDL_Renderer* MakeSoftwareWindowRenderer(SDL_Window* window) {
  // Without this SDL may show the software frame through an OpenGL texture, loading the GL
  // driver it was chosen to avoid. SDL_FRAMEBUFFER_ACCELERATION in the environment still wins.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

}  // namespace

std::unique_ptr<SdlRenderer> MakeWindowRenderer(SDL_Window* window, bool vsync) {
  // SDL_RENDER_DRIVER is the user's choice, taken as it is.
  const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const bool chosen = asked != nullptr && *asked != '\0';
  if (chosen && std::string_view(asked) == "software") {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  SDL_Renderer* renderer = nullptr;
  if (chosen || HasGpuDevice()) {
    Uint32 flags = SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    renderer = SDL_CreateRenderer(window, -1, flags);
    if (!renderer) {
      Log::Warning(std::string("No accelerated renderer (") + SDL_GetError() +
                   "); drawing in software");
    } else if (std::string gl = GlRendererName(renderer); !chosen && IsSoftwareGl(gl)) {
      // OpenGL on the CPU is slower to start and heavier than drawing in software.
      Log::Info("OpenGL runs on the CPU (" + gl + "); drawing in software");
      SDL_DestroyRenderer(renderer);
      renderer = nullptr;
    }
  }
  if (!renderer) renderer = MakeSoftwareWindowRenderer(window);
  if (!renderer) {
    Log::Error(std::string("No renderer for the window: ") + SDL_GetError());
    return nullptr;
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) == 0) {
    Log::Info(std::string("Renderer: ") + info.name);
  }
  return std::make_unique<SdlRenderer>(renderer);
}

}  // namespace engine
