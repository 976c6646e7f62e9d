#pragma once

#include <string>

class Utils {
 public:
  // Sets the text of the widget if there is one; an absent widget (null pointer, empty handle)
  // is skipped. TextRef is anything that tests as a pointer and has SetText(std::string).
  template <class TextRef>
  static void SetText(const TextRef& text, std::string message) {
    if (text) text->SetText(std::move(message));
  }
};
