#pragma once

#include <functional>
#include <string>

namespace engine {

// The system clipboard's text. A window host puts the system's own clipboard behind it; without
// one (headless, tests) the text is kept in the process, so what is copied can still be read.
// Main thread only.
class Clipboard {
 public:
  struct Backend {
    std::function<bool(const std::string&)> setText;  // false when the system refused
    std::function<std::string()> getText;
  };

  // False when the text could not be placed.
  static bool SetText(const std::string& text);
  static std::string GetText();
  // Replaces the backend; an empty one brings back the in-process clipboard.
  static void SetBackend(Backend backend);
};

}  // namespace engine
