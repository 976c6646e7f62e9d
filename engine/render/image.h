#pragma once

#include <cstdint>
#include <vector>

#include "engine/math.h"

namespace engine {

// An 8-bit RGBA picture in memory. Pixel (0, 0) is the bottom-left corner; rows count from the
// bottom, as screen space does.
class Image {
 public:
  struct Pixel {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const Pixel&) const = default;
  };

  // The longest side an image may have; a larger one is refused (logged) and left empty.
  static constexpr int MAX_SIDE = 16384;

  Image() = default;
  // A side of 0 or less gives an empty image. Pixels start transparent black, or `fill`.
  Image(int width, int height);
  Image(int width, int height, Pixel fill);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }

  // Out-of-range coordinates read as transparent black and are ignored on write.
  Pixel GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Pixel pixel);
  // Channels in 0..1, as colours are elsewhere.
  Color GetColor(int x, int y) const;
  void SetColor(int x, int y, Color color);
  // Bilinear sample at u, v in 0..1 from the bottom-left corner; the edge pixels extend outward.
  // An empty image samples as transparent black.
  Color Sample(float u, float v) const;

  // Rows from the bottom, 4 bytes a pixel.
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  std::vector<std::uint8_t>& Bytes() { return bytes_; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace engine
