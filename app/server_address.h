#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

// HOST:PORT with a port from 1 to 65535; the host is a name or an IPv4 address. None for
// anything else.
std::optional<std::pair<std::string, std::uint16_t>> ParseServerAddress(const std::string& text);
