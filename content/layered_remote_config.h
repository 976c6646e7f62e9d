#pragma once

#include <memory>
#include <optional>
#include <string>

#include "content/config_document.h"
#include "content/remote_config_install.h"
#include "content/remote_config_service.h"

// The remote configuration service of this game: a fetch takes the first source that yields a
// usable configuration — the --config file or address, then the cached last good fetch of it,
// then the bundled file — logging each one that fails with why. A good fetch of --config is
// cached atomically. Until the first good fetch every read gives its default; a failed fetch
// keeps what the service held.
class LayeredRemoteConfig final : public RemoteConfigService {
 public:
  explicit LayeredRemoteConfig(RemoteConfigSources sources);

  int GetInt(std::string_view key, int defaultValue) const override;
  std::string GetJson(std::string_view key, std::string_view defaultValue) const override;
  std::string GetJsonConfig() const override;

  engine::Task<void> FetchConfigsAsync(UserAttributes user, AppAttributes app) override;

  const RemoteConfigSources& Sources() const { return sources_; }

 private:
  struct Loaded {
    std::string text;
    std::shared_ptr<const ConfigDocument> document;
  };
  // Reads (or, for an address, downloads) and parses the source on a worker.
  engine::Task<Loaded> Load(std::string origin);
  void Cache(const std::string& text);

  RemoteConfigSources sources_;
  std::shared_ptr<const ConfigDocument> current_;
};
