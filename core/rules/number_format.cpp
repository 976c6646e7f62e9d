/*
 * Writes an integer with commas between groups of three digits.
 */
#include "core/rules/number_format.h"

std::string FormatThousands(std::int64_t value) {
  // Unsigned negation is defined for the lowest value too.
  std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::string digits = std::to_string(magnitude);
  std::string grouped = value < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // The digits left decide: 1234567 gets commas with six and three to go, giving 1,234,567.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}
