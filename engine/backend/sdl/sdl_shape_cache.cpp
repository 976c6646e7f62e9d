/*
 * Draws filled triangle shapes by copying textures baked earlier, so that a shape which stays the
 * same is rasterized once. Draw keys the shape by its content, looks it up in entries_, has Bake
 * render it when it repeats, and copies the result to target_. A false return leaves the shape to
 * the caller. NextFrame advances frame_, the clock behind both the repeat test and the sweep of
 * old entries.
 */
#include "engine/backend/sdl/sdl_shape_cache.h"

#include <cmath>
#include <limits>

#include <SDL.h>

namespace engine {

namespace {

// How often, in frames, the entries are swept for shapes no longer drawn.
constexpr std::uint64_t SWEEP_FRAMES = 60;

// Keys compare byte by byte, so T must be a plain value without padding.
template <typename T>
void Append(std::string& key, const T& value) {
  key.append(reinterpret_cast<const char*>(&value), sizeof(value));
}

}  // namespace

SdlShapeCache::SdlShapeCache(SDL_Renderer* target) : target_(target) {}

// The textures belong to target_, so that renderer must still be alive here.
SdlShapeCache::~SdlShapeCache() {
  for (auto& [key, entry] : entries_) Forget(entry);
}

// Undoes Draw's accounting from the entry's stored size; entries that were never baked have
// nothing to undo.
void SdlShapeCache::Forget(Entry& entry) {
  if (entry.texture == nullptr) return;
  SDL_DestroyTexture(entry.texture);
  entry.texture = nullptr;
  bytes_ -= static_cast<std::size_t>(entry.width) * entry.height * 4;
  --textures_;
}

void SdlShapeCache::NextFrame() {
  ++frame_;
  if (frame_ % SWEEP_FRAMES != 0) return;
  for (auto it = entries_.begin(); it != entries_.end();) {
    // Entries without a texture age out too, so shapes seen once don't pile up as keys.
    if (it->second.lastUse + KEEP_FRAMES < frame_) {
      Forget(it->second);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

bool SdlShapeCache::Draw(const std::vector<SDL_Vertex>& vertices, const std::vector<int>& indices,
                         std::size_t first) {
  if (vertices.size() <= first) return false;
  float minX = std::numeric_limits<float>::max(), minY = minX;
  float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
  for (std::size_t i = first; i < vertices.size(); ++i) {
    const SDL_FPoint& p = vertices[i].position;
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  }
  // Left of or above the origin the rasterizer rounds positions towards it, not down.
  if (!(minX >= 0 && minY >= 0 && maxX < 1e6f && maxY < 1e6f)) return false;
  const int x = static_cast<int>(minX), y = static_cast<int>(minY);
  // For x from 10.25 to 20.5 the box starts at 10 and is 21 - 10 + 1 = 12 pixels wide.
  const int width = static_cast<int>(std::ceil(maxX)) - x + 1;
  const int height = static_cast<int>(std::ceil(maxY)) - y + 1;
  const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
  if (bytes > MAX_SHAPE_BYTES) return false;

  // The shape as it lies within its whole-pixel box: colour, positions, triangles.
  key_.clear();
  // Only the first vertex's colour enters the key, so a shape must have a single colour.
  Append(key_, vertices[first].color);
  for (std::size_t i = first; i < vertices.size(); ++i) {
    // The fraction stays in the key: a shape moved from 10.25 to 30.25 finds the same entry, one
    // moved to 10.5 does not.
    Append(key_, vertices[i].position.x - static_cast<float>(x));
    Append(key_, vertices[i].position.y - static_cast<float>(y));
  }
  key_.append(reinterpret_cast<const char*>(indices.data()), indices.size() * sizeof(int));
  auto [it, inserted] = entries_.try_emplace(key_);
  Entry& entry = it->second;
  if (entry.texture == nullptr) {
    // Baked when seen again, in this frame or the last: a shape that moves every frame is not.
    const bool again = !inserted && entry.lastUse + 1 >= frame_;
    // Set only after the test above has read the old value. Last seen in frame 7, a shape is baked
    // in frame 8 but not in frame 9.
    entry.lastUse = frame_;
    if (!again || bytes_ + bytes > MAX_BYTES) return false;
    entry.texture = Bake(vertices, indices, first, x, y, width, height);
    if (entry.texture == nullptr) return false;
    entry.width = width;
    entry.height = height;
    bytes_ += bytes;
    ++textures_;
  }
  entry.lastUse = frame_;
  const SDL_Rect source{0, 0, entry.width, entry.height};
  const SDL_Rect place{x, y, entry.width, entry.height};
  return SDL_RenderCopy(target_, entry.texture, &source, &place) == 0;
}

SDL_Texture* SdlShapeCache::Bake(const std::vector<SDL_Vertex>& vertices,
                                 const std::vector<int>& indices, std::size_t first, int x, int y,
                                 int width, int height) {
  // The new surface is zeroed, so pixels the shape doesn't cover stay transparent in the copy.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) return nullptr;
  SDL_Texture* texture = nullptr;
  if (SDL_Renderer* baker = SDL_CreateSoftwareRenderer(surface)) {
    // Vertices before `first` are kept, unmoved, so the indices still fit.
    moved_ = vertices;
    for (std::size_t i = first; i < moved_.size(); ++i) {
      moved_[i].position.x -= static_cast<float>(x);
      moved_[i].position.y -= static_cast<float>(y);
    }
    // Written as they are, alpha included: the blit does the blending.
    SDL_SetRenderDrawBlendMode(baker, SDL_BLENDMODE_NONE);
    // SDL queues draw calls; the flush puts the pixels in the surface before they are read.
    if (SDL_RenderGeometry(baker, nullptr, moved_.data(), static_cast<int>(moved_.size()),
                           indices.data(), static_cast<int>(indices.size())) == 0 &&
        SDL_RenderFlush(baker) == 0) {
      texture = SDL_CreateTexture(target_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                  width, height);
    }
    if (texture != nullptr &&
        (SDL_UpdateTexture(texture, nullptr, surface->pixels, surface->pitch) != 0 ||
         SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND) != 0)) {
      SDL_DestroyTexture(texture);
      texture = nullptr;
    }
    // The baker draws into the surface, so it goes first.
    SDL_DestroyRenderer(baker);
  }
  SDL_FreeSurface(surface);
  return texture;
}

}  // namespace engine
