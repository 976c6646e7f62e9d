#pragma once

#include <string>

// An error message as one line of bounded length, whatever it quotes (a file name with a line
// break, a huge command-line value): control characters become '?'.
inline std::string OneLine(std::string message) {
  constexpr std::size_t MAX_CHARS = 600;
  if (message.size() > MAX_CHARS) message = message.substr(0, MAX_CHARS) + "...";
  for (char& c : message) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return message;
}
