#pragma once

#include <memory>
#include <string>
#include <string_view>

// The remote configuration service: values by key, the default when it holds none.
class RemoteConfigService {
 public:
  virtual ~RemoteConfigService() = default;

  virtual int GetInt(std::string_view key, int defaultValue) const = 0;
  // The value as JSON text.
  virtual std::string GetJson(std::string_view key, std::string_view defaultValue) const = 0;
  // The whole current configuration as JSON text.
  virtual std::string GetJsonConfig() const = 0;

  // The process's service; an empty configuration until one is installed.
  static RemoteConfigService& Instance();
  static void SetInstance(std::shared_ptr<RemoteConfigService> service);
};
