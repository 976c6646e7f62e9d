#include "engine/backend/sdl/sdl_capture.h"

#include <algorithm>
#include <string>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/log.h"

namespace engine {

bool SavePng(const Image& image, const std::filesystem::path& file) {
  if (image.Empty()) {
    Log::Warning("PNG not written, the image is empty: " + file.string());
    return false;
  }
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, image.Width(), image.Height(), 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    Log::Warning("PNG not written (" + std::string(SDL_GetError()) + "): " + file.string());
    return false;
  }
  const std::size_t rowBytes = static_cast<std::size_t>(image.Width()) * 4;
  auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
  for (int row = 0; row < image.Height(); ++row) {
    const std::uint8_t* src = &image.Bytes()[(image.Height() - 1 - row) * rowBytes];
    std::copy(src, src + rowBytes, pixels + static_cast<std::size_t>(row) * surface->pitch);
  }
  bool saved = IMG_SavePNG(surface, file.string().c_str()) == 0;
  if (!saved)
    Log::Warning("PNG not written (" + std::string(IMG_GetError()) + "): " + file.string());
  SDL_FreeSurface(surface);
  return saved;
}

Image LoadPng(const std::filesystem::path& file) {
  SDL_Surface* loaded = IMG_Load(file.string().c_str());
  if (!loaded) {
    Log::Warning("Picture not read (" + std::string(IMG_GetError()) + "): " + file.string());
    return {};
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) {
    Log::Warning("Picture not converted (" + std::string(SDL_GetError()) + "): " + file.string());
    return {};
  }
  Image image(rgba->w, rgba->h);
  if (!image.Empty()) {
    const std::size_t rowBytes = static_cast<std::size_t>(image.Width()) * 4;
    const auto* pixels = static_cast<const std::uint8_t*>(rgba->pixels);
    for (int row = 0; row < image.Height(); ++row) {
      const std::uint8_t* src = pixels + static_cast<std::size_t>(row) * rgba->pitch;
      std::copy(src, src + rowBytes, &image.Bytes()[(image.Height() - 1 - row) * rowBytes]);
    }
  }
  SDL_FreeSurface(rgba);
  return image;
}

}  // namespace engine
