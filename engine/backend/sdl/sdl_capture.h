#pragma once

#include <filesystem>

#include "engine/render/image.h"

namespace engine {

// Writes the image as a PNG file (top row first, as PNG stores it). False, with a log line,
// when the image is empty or the file can't be written.
bool SavePng(const Image& image, const std::filesystem::path& file);

// Reads a picture file (PNG, or any format SDL_image knows) as RGBA. Empty, with a log line,
// when the file is missing or not a picture.
Image LoadPng(const std::filesystem::path& file);

}  // namespace engine
