/*
 * Checks a parsed language file item by item and copies its key and value texts into the caller's
 * map.
 */
#include "content/language_file.h"

#include <nlohmann/json.hpp>

#include "content/json_input.h"

void ReadLanguageFile(std::string_view text, const std::string& source,
                      std::map<std::string, std::string>& texts) {
  const nlohmann::json data = ParseJsonInput(text, source);
  if (!data.is_object() || !data.contains("items") || !data["items"].is_array()) {
    throw JsonInputError(source + " has no \"items\" array");
  }
  for (const nlohmann::json& item : data["items"]) {
    if (!item.is_object() || !item.contains("key") || !item["key"].is_string() ||
        !item.contains("value") || !item["value"].is_string()) {
      throw JsonInputError(source + ": an item without a text \"key\" and \"value\"");
    }
    std::string key = item["key"].get<std::string>();
    // emplace leaves an entry already there untouched, so a key that `texts` holds from an earlier
    // call is refused just like one repeated in this text.
    if (!texts.emplace(key, item["value"].get<std::string>()).second) {
      throw JsonInputError(source + ": the key \"" + key + "\" occurs twice");
    }
  }
}
