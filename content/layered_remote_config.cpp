/*
 * Keeps one parsed configuration in memory and replaces it when a fetch finds a source that loads.
 * Reads go straight to the document held, while a fetch tries the sources one after another, each
 * loaded and parsed on a worker before anything is replaced. The first that succeeds ends the
 * fetch with a completion event; when none does, the collected reasons go into both a failure
 * event and the error thrown.
 */
#include "content/layered_remote_config.h"

#include <nlohmann/json.hpp>

#include "content/http_fetch.h"
#include "engine/file.h"
#include "engine/log.h"

namespace {

std::string ReadLocal(const std::filesystem::path& file) {
  try {
    return engine::ReadInputFile(file);
  } catch (const std::runtime_error& error) {
    throw ConfigError(error.what());
  }
}

}  // namespace

void InstallRemoteConfig(RemoteConfigSources sources) {
  RemoteConfigService::SetInstance(std::make_shared<LayeredRemoteConfig>(std::move(sources)));
}

// Starts with an empty document rather than null, so the getters can use `current_` without a
// check before the first fetch.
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

engine::Task<LayeredRemoteConfig::Loaded> LayeredRemoteConfig::Load(std::string origin) {
  HttpFetchLimits limits;
  limits.timeoutSeconds = sources_.timeoutSeconds;
  std::vector<std::pair<std::string, std::string>> headers;
  if (!CustomUserID().empty()) headers.emplace_back("X-Tallino-User", CustomUserID());
  // Downloading and parsing take a while: on a worker, so the splash keeps drawing. Named, not
  // a temporary of the co_await: g++ 12 ends such temporaries too early.
  engine::Task<Loaded> loading = engine::RunOnWorker([origin, limits, headers] {
    std::string text = IsHttpUrl(origin) ? HttpGet(origin, limits, headers) : ReadLocal(origin);
    // Parsing belongs to the load: text that doesn't parse makes the load fail as a missing file
    // does, so it never reaches the cache.
    auto document = std::make_shared<const ConfigDocument>(ConfigDocument::Parse(text, origin));
    return Loaded{std::move(text), std::move(document)};
  });
  Loaded loaded = co_await loading;
  co_return loaded;
}

// A cache that can't be written is only logged, since the configuration just loaded is usable
// without it; an empty path turns caching off.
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
  auto failed = [&](const std::string& origin, std::string why) {
    // The errors name their source; the line names it once.
    if (why.starts_with(origin + ": ")) why.erase(0, origin.size() + 2);
    engine::Log::Warning("Remote configuration: " + origin + " can't be used: " + why);
    // The reasons are joined for the final error, as in "a.json: reason; b.json: reason".
    failures += (failures.empty() ? "" : "; ") + origin + ": " + why;
  };
  auto use = [&](std::shared_ptr<const ConfigDocument> document, const std::string& origin) {
    // Replaced before the event is raised, so a handler that reads the service gets the new
    // values.
    current_ = std::move(document);
    engine::Log::Info("Remote configuration: using " + origin);
    RaiseFetchCompleted({true, origin, {}});
  };

  if (!sources_.configArg.empty()) {
    try {
      Loaded loaded = co_await Load(sources_.configArg);
      Cache(loaded.text);
      use(std::move(loaded.document), sources_.configArg);
      co_return;
    } catch (const std::exception& error) {
      failed(sources_.configArg, error.what());
    }
  }
  // Reached only when there is no --config source or it failed; what is loaded here is not written
  // to the cache.
  for (const std::filesystem::path& file : {sources_.cacheFile, sources_.bundledFile}) {
    if (file.empty()) continue;
    std::error_code ignored;
    // An existence check that itself fails counts as no cache, because the error code overload
    // returns false instead of throwing.
    if (file == sources_.cacheFile && !std::filesystem::exists(file, ignored)) {
      // Nothing fetched yet: the usual first start, not a fault.
      engine::Log::Info("Remote configuration: no cached fetch at " + file.string());
      continue;
    }
    try {
      Loaded loaded = co_await Load(file.string());
      use(std::move(loaded.document), file.string());
      co_return;
    } catch (const std::exception& error) {
      failed(file.string(), error.what());
    }
  }
  RaiseFetchCompleted({false, {}, failures});
  throw ConfigError("no configuration could be fetched (" + failures + ")");
}
