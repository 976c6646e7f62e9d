/*
 * Reads one level's generator settings and refuses values the generator can't use. The settings
 * are checked one after another and the first bad one ends the reading with ConfigError, so a
 * returned GeneratorBounds is complete. The minimum has to be read before the maximum, whose lower
 * limit it is.
 */
#include "content/generator_bounds.h"

#include <limits>
#include <string>

#include "content/level_keys.h"

namespace {

// The key's value, or a ConfigError when it is missing or outside min..max; `range` says what
// the value must be.
int Checked(const ConfigDocument& config, std::string_view source, int level, std::string_view name,
            int min, int max, const std::string& range) {
  const std::string key = level_keys::Setting(level, name);
  // GetInt gives 0 for a missing key, and 0 is a valid "min", so absence has to be tested
  // separately.
  if (!config.Has(key)) {
    throw ConfigError(std::string(source) + " has no \"" + key + "\", which must be " + range);
  }
  int value = config.GetInt(key, 0);
  if (value < min || value > max) {
    throw ConfigError(std::string(source) + ": \"" + key + "\" is " + std::to_string(value) +
                      ", but it must be " + range);
  }
  return value;
}

}  // namespace

GeneratorBounds ReadGeneratorBounds(const ConfigDocument& config, int level,
                                    std::string_view source) {
  constexpr int MAX = std::numeric_limits<int>::max();
  GeneratorBounds bounds;
  bounds.numbers =
      Checked(config, source, level, "numelements", MIN_NUMBERS_PER_GAME, MAX_NUMBERS_PER_GAME,
              "from " + std::to_string(MIN_NUMBERS_PER_GAME) + " to " +
                  std::to_string(MAX_NUMBERS_PER_GAME) + " numbers per game");
  bounds.minValue = Checked(config, source, level, "min", 0, MAX,
                            "at least 0 (a negative number reads as an operator code)");
  const std::string minKey = level_keys::Setting(level, "min");
  // With a minimum of 5, a maximum of 5 passes and 4 is refused, with the minimum's key and value
  // in the message.
  bounds.maxValue =
      Checked(config, source, level, "max", bounds.minValue, MAX,
              "at least \"" + minKey + "\" (" + std::to_string(bounds.minValue) + ")");
  bounds.maxResultValue =
      Checked(config, source, level, "maxresult", 1, MAX, "at least 1 (results are 1 or more)");
  return bounds;
}
