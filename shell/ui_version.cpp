/*
 * Turns the application's version into one number and shows it on the object's text; a malformed
 * version is logged instead.
 */
#include "shell/ui_version.h"

#include <charconv>
#include <stdexcept>
#include <string>

#include "engine/core/game_object.h"
#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/ui/text.h"

int UIVersion::VersionCodeOf(std::string_view version) {
  int parts[3] = {0, 0, 0};
  const char* at = version.data();
  const char* end = version.data() + version.size();
  for (int i = 0; i < 3; ++i) {
    auto [next, error] = std::from_chars(at, end, parts[i]);
    // from_chars accepts a minus sign, hence the lower bound. Limiting the last two parts to 99
    // keeps them from running into the next: 1.2.3 gives 10203. With 200000 as the highest major,
    // the largest code is 2000009999, which fits a 32-bit int.
    bool bounded = parts[i] >= 0 && (i == 0 ? parts[i] <= 200000 : parts[i] <= 99);
    if (error != std::errc() || !bounded || (i < 2 && (next == end || *next != '.'))) {
      throw std::runtime_error("no version code in the version \"" + std::string(version) + "\"");
    }
    at = i < 2 ? next + 1 : next;
  }
  // Rejects trailing text, as in "1.2.3-beta".
  if (at != end) {
    throw std::runtime_error("no version code in the version \"" + std::string(version) + "\"");
  }
  return parts[0] * 10000 + parts[1] * 100 + parts[2];
}

int UIVersion::GetVersionCode() {
  return VersionCodeOf(engine::Application::Version());
}

void UIVersion::Start() {
  auto* text = gameObject().GetComponent<engine::ui::Text>();
  try {
    int code = GetVersionCode();
    if (text != nullptr) text->SetText(std::to_string(code));
  } catch (const std::exception& error) {
    // The designed text stays.
    engine::Log::Exception(error);
  }
}
