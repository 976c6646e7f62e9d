/*
 * Splits the text at its last colon and accepts it only when everything after that colon is a port
 * number in range.
 */
#include "app/server_address.h"

#include <charconv>
#include <system_error>

std::optional<std::pair<std::string, std::uint16_t>> ParseServerAddress(const std::string& text) {
  std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return std::nullopt;
  std::string port = text.substr(colon + 1);
  unsigned value = 0;
  const char* end = port.data() + port.size();
  auto [stop, error] = std::from_chars(port.data(), end, value);
  // from_chars stops at the first non-digit: "80x" gives 80 but leaves stop before end.
  if (port.empty() || error != std::errc() || stop != end || value == 0 || value > 65535) {
    return std::nullopt;
  }
  return std::pair{text.substr(0, colon), static_cast<std::uint16_t>(value)};
}
