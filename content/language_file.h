#pragma once

#include <map>
#include <string>
#include <string_view>

// A language file: {"items": [{"key": "...", "value": "..."}, ...]}, each key once. Adds the
// items to `texts` in order; a fault throws JsonInputError naming `source`, and the items read
// before it stay.
void ReadLanguageFile(std::string_view text, const std::string& source,
                      std::map<std::string, std::string>& texts);
