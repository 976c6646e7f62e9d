#pragma once

#include <string_view>

#include "content/config_document.h"

// A game needs two numbers at least; a game shows at most ten tiles, so far more numbers than
// that is a slip of the keyboard, and would only fill memory.
inline constexpr int MIN_NUMBERS_PER_GAME = 2;
inline constexpr int MAX_NUMBERS_PER_GAME = 50;

// The bounds the generator draws a level's games under.
struct GeneratorBounds {
  int numbers = 0;  // numbers per game; the operators are one fewer
  int minValue = 0;
  int maxValue = 0;
  int maxResultValue = 0;
};

// The level's bounds from the configuration, each checked against what can make a game:
// numbers per game 2..50, 0 <= min <= max (a negative number would read as an operator code),
// results of at least 1. Throws ConfigError naming `source` and the key.
GeneratorBounds ReadGeneratorBounds(const ConfigDocument& config, int level,
                                    std::string_view source);
