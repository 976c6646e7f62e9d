#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// The whole file as bytes. Throws std::runtime_error naming the file when it can't be read.
std::string ReadFile(const std::filesystem::path& file);

// Replaces the file with exactly these bytes, through a temporary file beside it, so a failed
// write never leaves a half-written file in its place. Throws std::runtime_error naming the file.
void WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes);

}  // namespace engine
