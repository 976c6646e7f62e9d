#pragma once

#include <cstdint>
#include <memory>

#include "engine/math.h"
#include "engine/render/image.h"

namespace engine {

// How a texture is sampled when drawn larger or smaller than its pixels.
enum class TextureFilter { Linear, Nearest };

// An image the renderer can draw. The renderer uploads it on first use and again whenever
// Version() changes, so code that edits the image calls Apply() afterwards.
class Texture {
 public:
  explicit Texture(Image image) : image_(std::move(image)) {}

  const Image& GetImage() const { return image_; }
  Image& EditImage() { return image_; }
  void Apply() { ++version_; }
  std::uint64_t Version() const { return version_; }
  int Width() const { return image_.Width(); }
  int Height() const { return image_.Height(); }
  TextureFilter Filter() const { return filter_; }
  void SetFilter(TextureFilter filter) { filter_ = filter; }

 private:
  Image image_;
  std::uint64_t version_ = 1;
  TextureFilter filter_ = TextureFilter::Linear;
};

// A part of a texture shown as a picture: `rect` in texture pixels, `pivot` in 0..1 of the rect,
// `pixelsPerUnit` for world sizes.
struct Sprite {
  std::shared_ptr<const Texture> texture;
  Rect rect;
  Vec2 pivot{0.5f, 0.5f};
  float pixelsPerUnit = 100;

  // The whole texture, pivot at the centre.
  static std::shared_ptr<Sprite> Whole(std::shared_ptr<const Texture> texture,
                                       float pixelsPerUnit = 100);
};

}  // namespace engine
