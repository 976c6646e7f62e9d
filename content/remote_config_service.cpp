#include "content/remote_config_service.h"

#include "content/config_document.h"

namespace {
std::shared_ptr<RemoteConfigService>& Current() {
  static std::shared_ptr<RemoteConfigService> current = std::make_shared<ConfigDocument>();
  return current;
}
}  // namespace

RemoteConfigService& RemoteConfigService::Instance() {
  return *Current();
}

void RemoteConfigService::SetInstance(std::shared_ptr<RemoteConfigService> service) {
  Current() = service ? std::move(service) : std::make_shared<ConfigDocument>();
}
