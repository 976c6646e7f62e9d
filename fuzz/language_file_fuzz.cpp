// The language file reader on any text: it gives every key once or refuses the text with a
// JsonInputError, and what it gives, written back as a language file, reads as the same texts.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "content/json_input.h"
#include "content/language_file.h"
#include "engine/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::ToNothing();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::map<std::string, std::string> texts;
  try {
    ReadLanguageFile(text, "input", texts);
  } catch (const JsonInputError&) {
    return 0;
  }
  nlohmann::json items = nlohmann::json::array();
  for (const auto& [key, value] : texts) items.push_back({{"key", key}, {"value", value}});
  const std::string written = nlohmann::json{{"items", items}}.dump();
  std::map<std::string, std::string> again;
  ReadLanguageFile(written, "written", again);
  if (again != texts) std::abort();
  return 0;
}
