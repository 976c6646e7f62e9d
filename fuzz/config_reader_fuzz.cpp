// The configuration reader on any text: it accepts the document or refuses it with a
// ConfigError, and a document it accepts is written back into one it reads as the same games.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "content/config_document.h"
#include "content/generator_bounds.h"
#include "content/level_keys.h"
#include "engine/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::ToNothing();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<TokenList> levels[level_keys::LEVEL_COUNT];
  std::string written;
  try {
    ConfigDocument document = ConfigDocument::Parse(text, "input");
    for (int level = 0; level < level_keys::LEVEL_COUNT; ++level) {
      levels[level] = document.Games(level);
      try {
        ReadGeneratorBounds(document, level, "input");
      } catch (const ConfigError&) {
      }
    }
    written = document.Write(levels);
  } catch (const ConfigError&) {
    return 0;
  }
  ConfigDocument again = ConfigDocument::Parse(written, "written");
  for (int level = 0; level < level_keys::LEVEL_COUNT; ++level) {
    if (again.Games(level) != levels[level]) std::abort();
  }
  return 0;
}
