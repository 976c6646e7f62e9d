// The level-file reader on any text: a list of games whose true equations it keeps, or a
// ConfigError. Every game it keeps passes the check again.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "content/config_document.h"
#include "content/level_file.h"
#include "engine/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::ToNothing();
  // The evaluator reports each failure on standard output.
  std::freopen("/dev/null", "w", stdout);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    LevelFile level = ParseLevelFile(text, "input");
    for (const TokenList& game : level.games) {
      if (!GameProblem(game).empty()) std::abort();
    }
  } catch (const ConfigError&) {
  }
  return 0;
}
