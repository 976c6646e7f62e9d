#pragma once

#include <string>

namespace server {

// A text as the log shows it: a peer's words could otherwise start a forged log line.
inline std::string Printable(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return text;
}

}  // namespace server
