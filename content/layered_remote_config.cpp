#include "content/layered_remote_config.h"

#include <nlohmann/json.hpp>

#include "content/bounded_json.h"
#include "content/http_fetch.h"
#include "engine/file.h"
#include "engine/log.h"

namespace {

std::string ReadLocal(const std::filesystem::path& file) {
  std::optional<std::string> text = ReadRegularFile(file);
  if (!text) throw ConfigError(file.string() + " does not exist or is not a file");
  return *text;
}

}  // namespace

void InstallRemoteConfig(RemoteConfigSources sources) {
  RemoteConfigService::SetInstance(std::make_shared<LayeredRemoteConfig>(std::move(sources)));
}

LayeredRemoteConfig::LayeredRemoteConfig(RemoteConfigSources sources)
    : sources_(std::move(sources)), current_(std::make_shared<ConfigDocument>()) {}

int LayeredRemoteConfig::GetInt(std::string_view key, int defaultValue) const {
  return current_->GetInt(key, defaultValue);
}

std::string LayeredRemoteConfig::GetJson(std::string_view key,
                                         std::string_view defaultValue) const {
  return current_->GetJson(key, defaultValue);
}

std::string LayeredRemoteConfig::GetJsonConfig() const {
  return current_->GetJsonConfig();
}

ConfigDocument LayeredRemoteConfig::Check(const std::string& text, const std::string& origin) {
  try {
    // Bounds first: the document keeps keys it doesn't know, and a value nested without end
    // would overflow the stack when the configuration is written out.
    ParseBoundedJson(text, origin);
  } catch (const BoundedInputError& error) {
    throw ConfigError(error.what());
  }
  return ConfigDocument::Parse(text, origin);
}

engine::Task<std::string> LayeredRemoteConfig::ReadConfigArg() {
  if (!IsHttpUrl(sources_.configArg)) co_return ReadLocal(sources_.configArg);
  HttpFetchLimits limits;
  limits.timeoutSeconds = sources_.timeoutSeconds;
  std::vector<std::pair<std::string, std::string>> headers;
  if (!CustomUserID().empty()) headers.emplace_back("X-Tallino-User", CustomUserID());
  std::string url = sources_.configArg;
  // Named, not a temporary of the co_await: g++ 12 ends such temporaries too early.
  engine::Task<std::string> download =
      engine::RunOnWorker([url, limits, headers] { return HttpGet(url, limits, headers); });
  std::string text = co_await download;
  co_return text;
}

void LayeredRemoteConfig::Cache(const std::string& text) {
  if (sources_.cacheFile.empty()) return;
  try {
    std::filesystem::create_directories(sources_.cacheFile.parent_path());
    engine::WriteFileAtomically(sources_.cacheFile, text);
  } catch (const std::exception& error) {
    engine::Log::Warning(std::string("Remote configuration: not cached: ") + error.what());
  }
}

engine::Task<void> LayeredRemoteConfig::FetchConfigsAsync(UserAttributes, AppAttributes) {
  std::string failures;
  auto failed = [&](const std::string& origin, const std::string& why) {
    engine::Log::Warning("Remote configuration: " + origin + " can't be used: " + why);
    failures += (failures.empty() ? "" : "; ") + origin + ": " + why;
  };
  auto use = [&](ConfigDocument document, const std::string& origin) {
    current_ = std::make_shared<const ConfigDocument>(std::move(document));
    engine::Log::Info("Remote configuration: using " + origin);
    RaiseFetchCompleted({true, origin, {}});
  };

  if (!sources_.configArg.empty()) {
    std::string origin = sources_.configArg;
    try {
      std::string text = co_await ReadConfigArg();
      ConfigDocument document = Check(text, origin);
      Cache(text);
      use(std::move(document), origin);
      co_return;
    } catch (const std::exception& error) {
      failed(origin, error.what());
    }
  }
  for (const std::filesystem::path& file : {sources_.cacheFile, sources_.bundledFile}) {
    if (file.empty()) continue;
    try {
      use(Check(ReadLocal(file), file.string()), file.string());
      co_return;
    } catch (const std::exception& error) {
      failed(file.string(), error.what());
    }
  }
  RaiseFetchCompleted({false, {}, failures});
  throw ConfigError("no configuration could be fetched (" + failures + ")");
}
