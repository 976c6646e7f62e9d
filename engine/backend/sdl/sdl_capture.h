#pragma once

#include <filesystem>
#include <string>

#include "engine/render/image.h"

namespace engine {

// The image as the bytes of a PNG file (top row first, as PNG stores it). Throws
// std::runtime_error when the image is empty or can't be encoded.
std::string EncodePng(const Image& image);

// Writes the image as a PNG file through engine::WriteFileAtomically, so a failed write (a full
// disk) leaves no partial file. False, with a log line, when the image is empty or the file
// can't be written.
bool SavePng(const Image& image, const std::filesystem::path& file);

// Reads a picture file (PNG, or any format SDL_image knows) as RGBA. Empty, with a log line,
// when the file is missing or not a picture.
Image LoadPng(const std::filesystem::path& file);

}  // namespace engine
