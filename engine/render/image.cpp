/*
 * Stores pixels as RGBA bytes in one array and converts between bytes and float colours. The
 * accessors that take a position go through GetPixel and SetPixel, where the range checks are, and
 * Sample blends four GetColor results.
 */
#include "engine/render/image.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/log.h"

namespace engine {

namespace {

// Clamps first, so out-of-range channels do not wrap; 0.5 becomes 127.5 and rounds to 128.
std::uint8_t ToByte(float channel) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

Image::Image(int width, int height) : Image(width, height, Pixel{}) {}

Image::Image(int width, int height, Pixel fill) {
  // Returns before any member is set, so the image stays empty with no bytes.
  if (width <= 0 || height <= 0) return;
  if (width > MAX_SIDE || height > MAX_SIDE) {
    Log::Warning("Image " + std::to_string(width) + "x" + std::to_string(height) +
                 " refused: a side is larger than " + std::to_string(MAX_SIDE));
    return;
  }
  width_ = width;
  height_ = height;
  bytes_.resize(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < bytes_.size(); i += 4) {
    bytes_[i] = fill.r;
    bytes_[i + 1] = fill.g;
    bytes_[i + 2] = fill.b;
    bytes_[i + 3] = fill.a;
  }
}

Image::Pixel Image::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  // In an image 4 wide, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
  const std::uint8_t* p = &bytes_[(static_cast<std::size_t>(y) * width_ + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

void Image::SetPixel(int x, int y, Pixel pixel) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  std::uint8_t* p = &bytes_[(static_cast<std::size_t>(y) * width_ + x) * 4];
  p[0] = pixel.r;
  p[1] = pixel.g;
  p[2] = pixel.b;
  p[3] = pixel.a;
}

Color Image::GetColor(int x, int y) const {
  Pixel p = GetPixel(x, y);
  return {p.r / 255.0f, p.g / 255.0f, p.b / 255.0f, p.a / 255.0f};
}

void Image::SetColor(int x, int y, Color color) {
  SetPixel(x, y, {ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)});
}

Color Image::Sample(float u, float v) const {
  // std::clamp lets a NaN through, and converting that to int below would be undefined.
  if (Empty() || !std::isfinite(u) || !std::isfinite(v)) return {0, 0, 0, 0};
  // Pixel centres sit at (i + 0.5) / size; beyond the outer centres the edge pixel repeats.
  float fx = std::clamp(u * width_ - 0.5f, 0.0f, static_cast<float>(width_ - 1));
  float fy = std::clamp(v * height_ - 0.5f, 0.0f, static_cast<float>(height_ - 1));
  int x0 = static_cast<int>(fx);
  int y0 = static_cast<int>(fy);
  // On the last column both neighbours are the same pixel. With width 4, u = 0.5 gives fx = 1.5,
  // an even blend of columns 1 and 2.
  int x1 = std::min(x0 + 1, width_ - 1);
  int y1 = std::min(y0 + 1, height_ - 1);
  float tx = fx - x0;
  float ty = fy - y0;
  Color bottom = Lerp(GetColor(x0, y0), GetColor(x1, y0), tx);
  Color top = Lerp(GetColor(x0, y1), GetColor(x1, y1), tx);
  return Lerp(bottom, top, ty);
}

}  // namespace engine
