#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "content/remote_config_service.h"
#include "core/rules/tokens.h"

// A configuration document or file that can't be used; the message names the file and the key.
class ConfigError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The configuration as one JSON document: {"Level0": [[...]], "Level0_duration": 90, ...}.
// Loading checks every key the game reads: integers fit 32 bits, level values are arrays of
// arrays of integers.
class ConfigDocument final : public RemoteConfigService {
 public:
  ConfigDocument();
  ~ConfigDocument() override;
  ConfigDocument(ConfigDocument&&) noexcept;
  ConfigDocument& operator=(ConfigDocument&&) noexcept;

  // Throws ConfigError when the file is missing, isn't JSON or holds a bad value. The lists of
  // the levels in `levelsLeftOut` (levels whose games a run replaces) are read as JSON but
  // neither kept nor checked: the document has no games for them.
  static ConfigDocument Load(const std::filesystem::path& file,
                             std::span<const int> levelsLeftOut = {});
  // `source` names the text in messages.
  static ConfigDocument Parse(std::string_view text, std::string_view source,
                              std::span<const int> levelsLeftOut = {});

  int GetInt(std::string_view key, int defaultValue) const override;
  std::string GetJson(std::string_view key, std::string_view defaultValue) const override;
  std::string GetJsonConfig() const override;

  bool Has(std::string_view key) const;
  // The level's games; empty when the document has none.
  std::vector<TokenList> Games(int level) const;

  // A complete document: every key the game reads, in a fixed order, then any other key this
  // document holds; the level lists come from `levels`, one game a line. Keys this document
  // lacks are written as 0 and named in `missing`.
  std::string Write(const std::vector<TokenList> (&levels)[3],
                    std::vector<std::string>* missing = nullptr) const;

 private:
  struct Values;
  std::unique_ptr<Values> values_;
};

// Parses a level value: a JSON array of arrays of 32-bit integers. Throws ConfigError with
// `what` in the message otherwise.
std::vector<TokenList> ParseGameList(std::string_view json, std::string_view what);
