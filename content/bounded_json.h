#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

// Reading files and JSON that come from outside within fixed bounds. Errors name the source.
class BoundedInputError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline constexpr std::size_t MAX_DATA_FILE_BYTES = 4 * 1024 * 1024;
inline constexpr int MAX_JSON_DEPTH = 32;

// The file's bytes when it is a regular file (symlinks followed); none when there is no such
// file. Throws BoundedInputError when it is larger than maxBytes or can't be read.
std::optional<std::string> ReadRegularFile(const std::filesystem::path& file,
                                           std::size_t maxBytes = MAX_DATA_FILE_BYTES);

// Parses JSON nested at most maxDepth arrays and objects deep. Throws BoundedInputError naming
// `source` when the text is not JSON or nests deeper.
nlohmann::json ParseBoundedJson(std::string_view text, std::string_view source,
                                int maxDepth = MAX_JSON_DEPTH);
