/*
 * Turns images into PNG bytes and picture files back into images. Saving goes through encoding:
 * the pixels are copied into an SDL surface, SDL_image writes the PNG through a custom stream into
 * a string, and only the finished string is handed on to be written to disk. Image keeps its rows
 * from the bottom up while SDL surfaces start at the top, so both directions turn the rows over.
 * Encoding reports failure by throwing; saving and loading log a warning and return false or an
 * empty image.
 */
#include "engine/backend/sdl/sdl_capture.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/file.h"
#include "engine/log.h"

namespace engine {

namespace {

// An SDL stream that writes into a growing buffer: SDL_image encodes into memory, and the file
// is written in one checked step.
struct BufferStream {
  std::string bytes;
  std::size_t position = 0;

  // The stream holds a plain pointer to the buffer, so the buffer must outlive each call made
  // through the stream.
  static BufferStream& Of(SDL_RWops* stream) {
    return *static_cast<BufferStream*>(stream->hidden.unknown.data1);
  }
  static Sint64 Size(SDL_RWops* stream) { return static_cast<Sint64>(Of(stream).bytes.size()); }
  static Sint64 Seek(SDL_RWops* stream, Sint64 offset, int whence) {
    BufferStream& self = Of(stream);
    Sint64 base = whence == RW_SEEK_SET   ? 0
                  : whence == RW_SEEK_CUR ? static_cast<Sint64>(self.position)
                                          : static_cast<Sint64>(self.bytes.size());
    // SDL_SetError returns -1, the failure value of a seek, and the position stays as it was.
    // Seeking past the end is accepted; a later write fills the gap with zero bytes.
    if (base + offset < 0) return SDL_SetError("seek before the start of a PNG buffer");
    self.position = static_cast<std::size_t>(base + offset);
    return base + offset;
  }
  static std::size_t Read(SDL_RWops*, void*, std::size_t, std::size_t) { return 0; }
  static std::size_t Write(SDL_RWops* stream, const void* data, std::size_t size,
                           std::size_t count) {
    BufferStream& self = Of(stream);
    std::size_t length = size * count;
    // Grows only when a write passes the end: 4 bytes at position 8 of 8 make it 12, while 4 bytes
    // at position 0 overwrite in place.
    if (self.bytes.size() < self.position + length) self.bytes.resize(self.position + length);
    std::copy_n(static_cast<const char*>(data), length, self.bytes.begin() + self.position);
    self.position += length;
    return count;
  }
  // Frees the SDL_RWops alone; the bytes stay in the caller's BufferStream, which is read after
  // the close.
  static int Close(SDL_RWops* stream) {
    SDL_FreeRW(stream);
    return 0;
  }
};

}  // namespace

std::string EncodePng(const Image& image) {
  if (image.Empty()) throw std::runtime_error("the image is empty");
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, image.Width(), image.Height(), 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) throw std::runtime_error(SDL_GetError());
  const std::size_t rowBytes = static_cast<std::size_t>(image.Width()) * 4;
  auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
  for (int row = 0; row < image.Height(); ++row) {
    // With 3 rows, surface row 0 takes stored row 2. Rows are copied one by one because the
    // surface's pitch may exceed rowBytes.
    const std::uint8_t* src = &image.Bytes()[(image.Height() - 1 - row) * rowBytes];
    std::copy(src, src + rowBytes, pixels + static_cast<std::size_t>(row) * surface->pitch);
  }
  BufferStream buffer;
  SDL_RWops* stream = SDL_AllocRW();
  bool encoded = false;
  if (stream) {
    stream->type = SDL_RWOPS_UNKNOWN;
    stream->hidden.unknown.data1 = &buffer;
    stream->size = BufferStream::Size;
    stream->seek = BufferStream::Seek;
    stream->read = BufferStream::Read;
    stream->write = BufferStream::Write;
    stream->close = BufferStream::Close;
    // The final 1 makes SDL_image close the stream, so it must not be closed again here.
    encoded = IMG_SavePNG_RW(surface, stream, 1) == 0;
  }
  SDL_FreeSurface(surface);
  if (!encoded) throw std::runtime_error(stream ? IMG_GetError() : SDL_GetError());
  // A member of a local is not moved implicitly on return; without std::move the whole PNG would
  // be copied.
  return std::move(buffer.bytes);
}

bool SavePng(const Image& image, const std::filesystem::path& file) {
  try {
    WriteFileAtomically(file, EncodePng(image));
    return true;
  } catch (const std::exception& error) {
    Log::Warning("PNG not written (" + std::string(error.what()) + "): " + file.string());
    return false;
  }
}

Image LoadPng(const std::filesystem::path& file) {
  SDL_Surface* loaded = IMG_Load(file.string().c_str());
  if (!loaded) {
    Log::Warning("Picture not read (" + std::string(IMG_GetError()) + "): " + file.string());
    return {};
  }
  // Whatever the file's format, this gives four bytes per pixel in RGBA order, which the row copy
  // below relies on.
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
