/*
 * Holds a configuration as ordered JSON plus token lists for the levels, and answers lookups from
 * both. Parse reads the text, checks the integer settings and level lists, and only then stores
 * the JSON in the document. Lookups check the token lists first, because the JSON has only null in
 * their place. Write puts the settings together with level lists given by the caller into a new
 * text. Failures to read or parse the input, and bad values found by the checks, are reported as
 * ConfigError.
 */
#include "content/config_document.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "content/json_input.h"
#include "content/level_keys.h"
#include "engine/file.h"

using Json = nlohmann::ordered_json;

// A level's games are either in `games` or, when the text had to be read again, in `json` as
// ordinary arrays. Code that reads a level key must try `games` first, or it would take the null
// for the value. The ordered JSON type keeps the keys as the document lists them, which Write
// relies on.
struct ConfigDocument::Values {
  Json json = Json::object();
  // The level lists read straight into tokens; the JSON holds null in their place.
  std::array<std::optional<std::vector<TokenList>>, level_keys::LEVEL_COUNT> games;

  // Null also for a level whose list stayed in the JSON; the caller then looks there.
  const std::vector<TokenList>* GamesOf(std::string_view key) const {
    for (int level = 0; level < level_keys::LEVEL_COUNT; ++level) {
      if (games[level] && key == level_keys::Games(level)) return &*games[level];
    }
    return nullptr;
  }
};

namespace {

bool IsInt32(const Json& value) {
  // Unsigned values need their own test first, since is_number_integer is true for them too:
  // 18446744073709551615 read as a signed 64-bit number would become -1 and pass. A number with a
  // fraction part, even 3.0, is stored as floating point and refused below.
  if (value.is_number_unsigned()) {
    return value.get<std::uint64_t>() <= std::numeric_limits<std::int32_t>::max();
  }
  if (!value.is_number_integer()) return false;
  auto n = value.get<std::int64_t>();
  return n >= std::numeric_limits<std::int32_t>::min() &&
         n <= std::numeric_limits<std::int32_t>::max();
}

// Empty when the value is an array of arrays of 32-bit integers, else what is wrong with it.
std::string GameListProblem(const Json& value) {
  // Only shape and range are checked: [] and [[]] both pass.
  if (!value.is_array()) return "is not an array";
  for (std::size_t i = 0; i < value.size(); ++i) {
    const Json& game = value[i];
    if (!game.is_array())
      return "holds a game that is not an array (game " + std::to_string(i) + ")";
    for (const Json& token : game) {
      if (!IsInt32(token)) {
        return "holds a token that is not a 32-bit integer (game " + std::to_string(i) + ": " +
               ShortJson(token) + ")";
      }
    }
  }
  return {};
}

// Only for values that GameListProblem accepted: the conversion to tokens does no range check of
// its own.
std::vector<TokenList> ToGames(const Json& value) {
  std::vector<TokenList> games;
  games.reserve(value.size());
  for (const Json& game : value) games.push_back(game.get<TokenList>());
  return games;
}

// The order matters twice: Parse reports the first bad key in it, and Write puts the settings out
// in it.
std::vector<std::string> IntegerKeys() {
  std::vector<std::string> keys;
  for (int level = 0; level < level_keys::LEVEL_COUNT; ++level) {
    for (std::string_view name : level_keys::LEVEL_SETTINGS) {
      keys.push_back(level_keys::Setting(level, name));
    }
  }
  keys.emplace_back(level_keys::SHOW_ADS_EVERY_N_MATCH);
  return keys;
}

// The indents fit a key that Write sets two spaces in: four spaces before each game, two before
// the closing bracket.
void AppendGameLines(std::string& out, const std::vector<TokenList>& games) {
  if (games.empty()) {
    out += "[]";
    return;
  }
  out += "[\n";
  for (std::size_t i = 0; i < games.size(); ++i) {
    out += "    ";
    out += ToCompactJson(games[i]);
    out += i + 1 < games.size() ? ",\n" : "\n";
  }
  out += "  ]";
}

// Empty when the integer setting is usable, else what is wrong with it: a count, a bound or a
// duration is never negative.
std::string IntegerProblem(const Json& value) {
  if (!IsInt32(value)) return "is not a 32-bit integer (" + ShortJson(value) + ")";
  // The range was checked just above, so the signed 64-bit read is exact.
  if (value.get<std::int64_t>() < 0) return "is " + value.dump() + ", but it can't be negative";
  return {};
}

// The JSON text nlohmann writes for the games: [[3,-1,4,-9,7],[2,-3,2,-9,4]].
std::string GamesJson(const std::vector<TokenList>& games) {
  std::string out = "[";
  for (std::size_t i = 0; i < games.size(); ++i) {
    if (i > 0) out += ',';
    out += ToCompactJson(games[i]);
  }
  return out + ']';
}

// Turns the reader's error into ConfigError, so callers of this class have one type to catch for
// bad text. With `lists` null, the level lists stay in the returned JSON.
Json ParseInput(std::string_view text, std::string_view source,
                std::span<const std::string> leftOut = {}, IntegerListsInput* lists = nullptr) {
  try {
    return ParseJsonInput<Json>(text, source, MAX_JSON_DEPTH, leftOut, lists);
  } catch (const JsonInputError& error) {
    throw ConfigError(error.what());
  }
}

}  // namespace

std::vector<TokenList> ParseGameList(std::string_view json, std::string_view what) {
  Json value = ParseInput(json, what);
  std::string problem = GameListProblem(value);
  if (!problem.empty()) {
    throw ConfigError(std::string(what) + " is not an array of arrays of integers: it " + problem);
  }
  return ToGames(value);
}

// These are defined here and not in the header because unique_ptr can only destroy Values where
// the type is complete.
ConfigDocument::ConfigDocument() : values_(std::make_unique<Values>()) {}
ConfigDocument::~ConfigDocument() = default;
// A moved-from document has a null values_, so it may only be destroyed or assigned to.
ConfigDocument::ConfigDocument(ConfigDocument&&) noexcept = default;
ConfigDocument& ConfigDocument::operator=(ConfigDocument&&) noexcept = default;

ConfigDocument ConfigDocument::Load(const std::filesystem::path& file,
                                    std::span<const int> levelsLeftOut) {
  if (!std::filesystem::exists(file)) {
    throw ConfigError("configuration file " + file.string() + " does not exist");
  }
  std::string text;
  try {
    text = engine::ReadInputFile(file);
  } catch (const std::runtime_error& error) {
    // Keeps the message but changes the type, so an unreadable file and a bad document reach the
    // caller alike.
    throw ConfigError(error.what());
  }
  return Parse(text, file.string(), levelsLeftOut);
}

ConfigDocument ConfigDocument::Parse(std::string_view text, std::string_view source,
                                     std::span<const int> levelsLeftOut) {
  const std::string where(source);
  ConfigDocument document;
  std::vector<std::string> leftOut;
  std::vector<std::string> kept;
  // Runs parallel to `kept` and to keptGames below. With level 1 left out, keptLevels is {0, 2},
  // so the second list read belongs to level 2.
  std::vector<int> keptLevels;
  for (int level = 0; level < level_keys::LEVEL_COUNT; ++level) {
    if (std::find(levelsLeftOut.begin(), levelsLeftOut.end(), level) != levelsLeftOut.end()) {
      leftOut.push_back(level_keys::Games(level));
    } else {
      kept.push_back(level_keys::Games(level));
      keptLevels.push_back(level);
    }
  }
  // The kept lists go straight into tokens; one of another shape has the text read again as
  // JSON, so that the checks below name what is wrong with it.
  std::vector<std::vector<TokenList>> keptGames(kept.size());
  IntegerListsInput lists{kept, &keptGames};
  Json json = ParseInput(text, source, leftOut, &lists);
  // The second read passes no `lists`, so every kept level list comes back as JSON and none of the
  // token lists is used.
  if (lists.irregular) json = ParseInput(text, source, leftOut);
  if (!json.is_object()) throw ConfigError(where + " is not a JSON object of keys and values");
  if (!lists.irregular) {
    for (std::size_t i = 0; i < kept.size(); ++i) {
      // An absent key must leave the optional empty: an empty list in its place would make GetJson
      // answer [] instead of the caller's default.
      if (json.contains(kept[i])) document.values_->games[keptLevels[i]] = std::move(keptGames[i]);
    }
  }
  for (const std::string& key : IntegerKeys()) {
    if (!json.contains(key)) continue;
    std::string problem = IntegerProblem(json[key]);
    if (!problem.empty()) throw ConfigError(where + ": \"" + key + "\" " + problem);
  }
  for (int level = 0; level < level_keys::LEVEL_COUNT; ++level) {
    std::string key = level_keys::Games(level);
    // Lists already held as tokens are skipped, since the null in their place would fail the array
    // check.
    if (!json.contains(key) || document.values_->games[level]) continue;
    std::string problem = GameListProblem(json[key]);
    if (!problem.empty()) {
      throw ConfigError(where + ": \"" + key + "\" is not an array of arrays of integers: it " +
                        problem);
    }
  }
  document.values_->json = std::move(json);
  return document;
}

int ConfigDocument::GetInt(std::string_view key, int defaultValue) const {
  auto it = values_->json.find(key);
  // Values are not converted: a string "90" gives the default, as does a number beyond 32 bits.
  // Parse refuses these for the keys of IntegerKeys, but other keys may still hold them.
  if (it == values_->json.end() || !IsInt32(*it)) return defaultValue;
  return it->get<int>();
}

std::string ConfigDocument::GetJson(std::string_view key, std::string_view defaultValue) const {
  if (const auto* games = values_->GamesOf(key)) return GamesJson(*games);
  auto it = values_->json.find(key);
  if (it == values_->json.end()) return std::string(defaultValue);
  // A string comes back without its JSON quotes, so a list stored as the string "[[3,-1,4]]" and
  // the same list stored as an array give the same text.
  return it->is_string() ? it->get<std::string>() : it->dump();
}

std::string ConfigDocument::GetJsonConfig() const {
  bool anyGames = std::any_of(values_->games.begin(), values_->games.end(),
                              [](const auto& games) { return games.has_value(); });
  if (!anyGames) return values_->json.dump();
  // The lists are filled into a copy, which leaves the nulls in this document. Their keys are
  // already present, so the assignment keeps the order of the keys.
  Json json = values_->json;
  for (int level = 0; level < level_keys::LEVEL_COUNT; ++level) {
    if (values_->games[level]) json[level_keys::Games(level)] = *values_->games[level];
  }
  return json.dump();
}

bool ConfigDocument::Has(std::string_view key) const {
  return values_->json.contains(key);
}

std::vector<TokenList> ConfigDocument::Games(int level) const {
  // The level indexes the array unchecked, so it must lie from 0 to LEVEL_COUNT - 1.
  if (values_->games[level]) return *values_->games[level];
  auto it = values_->json.find(level_keys::Games(level));
  if (it == values_->json.end()) return {};
  return ToGames(*it);
}

std::string ConfigDocument::Write(const std::vector<TokenList> (&levels)[3],
                                  std::vector<std::string>* missing) const {
  const Json& json = values_->json;
  std::set<std::string> written;
  std::string out = "{\n";
  // Tells the first entry by `written` being empty, so it must run before the entry's key is
  // inserted.
  auto separator = [&] {
    if (!written.empty()) out += ",\n";
  };
  for (const std::string& key : IntegerKeys()) {
    separator();
    // Names are appended without clearing the vector. Only integer settings are reported, never a
    // level list.
    if (!json.contains(key) && missing != nullptr) missing->push_back(key);
    out += "  " + Json(key).dump() + ": " + std::to_string(GetInt(key, 0));
    written.insert(key);
  }
  for (auto it = json.begin(); it != json.end(); ++it) {
    // Level lists are passed over here because they come from `levels`; the document's own entry
    // may be just the null.
    bool levelGames = it.key() == level_keys::Games(0) || it.key() == level_keys::Games(1) ||
                      it.key() == level_keys::Games(2);
    if (written.count(it.key()) != 0 || levelGames) continue;
    separator();
    out += "  " + Json(it.key()).dump() + ": " + it.value().dump();
    written.insert(it.key());
  }
  for (int level = 0; level < level_keys::LEVEL_COUNT; ++level) {
    separator();
    out += "  " + Json(level_keys::Games(level)).dump() + ": ";
    AppendGameLines(out, levels[level]);
    written.insert(level_keys::Games(level));
  }
  out += "\n}\n";
  return out;
}
