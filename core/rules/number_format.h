#pragma once

#include <cstdint>
#include <string>

// A whole number with its thousands grouped by commas and no decimals: 12,345 and -1,234.
std::string FormatThousands(std::int64_t value);
