#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;

namespace engine {

// Filled shapes of SDL's software renderer kept as textures. A shape drawn in two frames running
// (the same triangles at the same place within a pixel, the same colour) is rasterized once, by
// the same rasterizer, into a transparent texture, and from then on blitted. The pixels are the
// ones the triangles give: the rasterizer writes an opaque triangle as it is and blends a
// translucent one by blitting it from a surface of the same format, which is what the blit of
// the texture does. Only shapes wholly below and right of the target's origin are kept, where
// the rasterizer's rounding of positions does not change when they move by whole pixels.
class SdlShapeCache {
 public:
  // Textures of shapes larger than this are not made (a shape that fills a large window).
  static constexpr std::size_t MAX_SHAPE_BYTES = 4u << 20;
  // What all kept textures may take; past it shapes are drawn as triangles again.
  static constexpr std::size_t MAX_BYTES = 16u << 20;
  // A shape not drawn for this many frames is forgotten.
  static constexpr std::uint64_t KEEP_FRAMES = 120;

  explicit SdlShapeCache(SDL_Renderer* target);
  ~SdlShapeCache();
  SdlShapeCache(const SdlShapeCache&) = delete;
  SdlShapeCache& operator=(const SdlShapeCache&) = delete;

  // The next frame's shapes; forgets the ones not drawn for KEEP_FRAMES.
  void NextFrame();
  // Draws the triangles (target pixels, all of one colour; vertices from `first` on make the
  // shape, those before it are the caller's separators) from the cache. False when they are not
  // kept (yet): the caller draws them itself.
  bool Draw(const std::vector<SDL_Vertex>& vertices, const std::vector<int>& indices,
            std::size_t first);

  std::size_t Textures() const { return textures_; }
  std::size_t Bytes() const { return bytes_; }

 private:
  struct Entry {
    SDL_Texture* texture = nullptr;  // none while the shape has been seen once only
    int x = 0, y = 0, width = 0, height = 0;
    std::uint64_t lastUse = 0;
  };

  SDL_Texture* Bake(const std::vector<SDL_Vertex>& vertices, const std::vector<int>& indices,
                    std::size_t first, int x, int y, int width, int height);
  void Forget(Entry& entry);

  SDL_Renderer* target_;
  std::unordered_map<std::string, Entry> entries_;
  std::string key_;  // the shape in hand, reused
  std::vector<SDL_Vertex> moved_;
  std::uint64_t frame_ = 0;
  std::size_t textures_ = 0;
  std::size_t bytes_ = 0;
};

}  // namespace engine
