#pragma once

#include <span>
#include <string>

#include "engine/random.h"

// Makes single random equations for content tools: four numbers, three operators (at least one
// a times or a divide), "=" and the whole-number value.
class EquationUtil {
 public:
  // Every call draws from it, so reseeding it makes the output reproducible.
  static inline engine::Random Rng;

  // An equation such as "7 * 3 - 4 + 2 = 19" whose numbers lie in min..max and whose value is a
  // whole number from 0 to twice max. With evitaNegativiIntermedi, equations whose left-to-right
  // working goes below zero on the way are refused too.
  // Throws ArgumentOutOfRangeError for a negative max, InvalidOperationError when no attempt of
  // maxTentativi succeeds, std::invalid_argument when min > max + 1.
  static std::string GeneraEquazione(int min, int max, int maxTentativi,
                                     bool evitaNegativiIntermedi);

  // Integer evaluation with precedence, every step checked for 32-bit overflow; division
  // truncates. False (result 0) on overflow, division by zero, a size mismatch, or a negative
  // partial value when evitaNegativiIntermedi is set.
  static bool TryValuta(std::span<const int> nums, std::span<const char> ops,
                        bool evitaNegativiIntermedi, int& result);
};
