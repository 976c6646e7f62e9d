#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/file.h"

// JSON that comes from outside (configuration, level files, language files), read so that no
// input can crash or exhaust the reader: a size cap on the file, a nesting cap on the text,
// short quotes of bad values in messages.

// Deeper than any document of ours; far from what recursion through a value can't take.
inline constexpr int MAX_JSON_DEPTH = 64;
// The most of an offending value that a message quotes.
inline constexpr std::size_t MAX_QUOTED_CHARS = 40;

// Outside JSON that can't be used. The message names the source, and the top-level key where
// the fault lies when there is one.
class JsonInputError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Top-level values read straight into lists of integer lists rather than built as JSON (the
// level lists, thousands of small arrays): the array of arrays of 32-bit integers of `keys[i]`
// goes to (*lists)[i], and the result holds null in its place. A value of any other shape
// sets `irregular` and is dropped: the caller reads the text the ordinary way to name the fault.
struct IntegerListsInput {
  std::span<const std::string> keys;
  std::vector<std::vector<std::vector<int>>>* lists = nullptr;  // as many as keys
  bool irregular = false;
};

// Parses the text in one pass, refusing it when arrays and objects nest deeper than `maxDepth`.
// `source` names the text in messages (a file name). The values of the top-level keys named in
// `leftOut` are read as JSON but not built: the result lacks those keys. Json is nlohmann::json
// or nlohmann::ordered_json. Throws JsonInputError.
template <class Json = nlohmann::json>
Json ParseJsonInput(std::string_view text, std::string_view source, int maxDepth = MAX_JSON_DEPTH,
                    std::span<const std::string> leftOut = {}, IntegerListsInput* lists = nullptr);

// engine::ReadInputFile (a regular file of at most `maxBytes`), then ParseJsonInput with the
// file as the source. Throws JsonInputError naming the file.
template <class Json = nlohmann::json>
Json ReadJsonInputFile(const std::filesystem::path& file,
                       std::size_t maxBytes = engine::MAX_INPUT_BYTES,
                       int maxDepth = MAX_JSON_DEPTH);

// The value's compact JSON text for a message, cut after `maxChars` characters with "...".
template <class Json>
std::string ShortJson(const Json& value, std::size_t maxChars = MAX_QUOTED_CHARS);

// The text as a JSON string for a message (quoted and escaped), cut the same way.
std::string ShortText(std::string_view text, std::size_t maxChars = MAX_QUOTED_CHARS);

extern template nlohmann::json ParseJsonInput(std::string_view, std::string_view, int,
                                              std::span<const std::string>, IntegerListsInput*);
extern template nlohmann::ordered_json ParseJsonInput(std::string_view, std::string_view, int,
                                                      std::span<const std::string>,
                                                      IntegerListsInput*);
extern template nlohmann::json ReadJsonInputFile(const std::filesystem::path&, std::size_t, int);
extern template nlohmann::ordered_json ReadJsonInputFile(const std::filesystem::path&, std::size_t,
                                                         int);
extern template std::string ShortJson(const nlohmann::json&, std::size_t);
extern template std::string ShortJson(const nlohmann::ordered_json&, std::size_t);
