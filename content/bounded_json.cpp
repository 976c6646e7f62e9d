/*
 * Reads files and parses JSON without letting the input decide how much memory or nesting is used.
 * The size is compared with its bound before the buffer is allocated, and the depth is checked as
 * each array or object opens.
 */
#include "content/bounded_json.h"

#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

std::optional<std::string> ReadRegularFile(const std::filesystem::path& file,
                                           std::size_t maxBytes) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (error) throw BoundedInputError(file.string() + " can't be read: " + error.message());
  if (size > maxBytes) {
    throw BoundedInputError(file.string() + " is too large (" + std::to_string(size) +
                            " bytes, at most " + std::to_string(maxBytes) + ")");
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) throw BoundedInputError(file.string() + " can't be read");
  std::string bytes;
  bytes.resize(static_cast<std::size_t>(size));
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file that shrank after it was measured gives fewer bytes; without this the string would end
  // in zero bytes.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  // A file that grew since it was measured is cut at the bound, never read further.
  return bytes;
}

nlohmann::json ParseBoundedJson(std::string_view text, std::string_view source, int maxDepth) {
  const std::string where(source);
  // The outermost array or object arrives with depth 0, so with maxDepth 2 the text [[1]] passes
  // and [[[1]]] throws at depth 2.
  auto bound = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
    bool opens = event == nlohmann::json::parse_event_t::object_start ||
                 event == nlohmann::json::parse_event_t::array_start;
    if (opens && depth >= maxDepth) {
      throw BoundedInputError(where + " nests deeper than " + std::to_string(maxDepth) + " levels");
    }
    return true;
  };
  // The depth error is not a nlohmann exception, so it leaves this block with its own message.
  try {
    return nlohmann::json::parse(text.begin(), text.end(), bound);
  } catch (const nlohmann::json::exception& error) {
    throw BoundedInputError(where + " is not JSON: " + error.what());
  }
}
