/*
 * Keeps the one service pointer that the whole process shares, and gives the base class a fetch
 * that only raises the notification with the values already held.
 */
#include "content/remote_config_service.h"

#include "content/config_document.h"
#include "engine/log.h"

namespace {
std::shared_ptr<RemoteConfigService>& Current() {
  static std::shared_ptr<RemoteConfigService> current = std::make_shared<ConfigDocument>();
  return current;
}
}  // namespace

// The reference may dangle once SetInstance replaces the service; code that awaits should hold
// Shared() instead.
RemoteConfigService& RemoteConfigService::Instance() {
  return *Current();
}

std::shared_ptr<RemoteConfigService> RemoteConfigService::Shared() {
  return Current();
}

void RemoteConfigService::SetInstance(std::shared_ptr<RemoteConfigService> service) {
  // Null installs an empty document, so Current() is never null and Instance() can dereference it.
  Current() = service ? std::move(service) : std::make_shared<ConfigDocument>();
}

engine::Task<void> RemoteConfigService::InitializeAsync() {
  co_return;
}

engine::Task<void> RemoteConfigService::FetchConfigsAsync(UserAttributes, AppAttributes) {
  RaiseFetchCompleted({true, "the document in use", {}});
  co_return;
}

void RemoteConfigService::RaiseFetchCompleted(const ConfigResponse& response) {
  try {
    fetchCompleted_->Raise(response);
  } catch (const std::exception& error) {
    engine::Log::Exception(error);
  } catch (...) {
    engine::Log::Error("Exception: a fetch-completed handler failed");
  }
}
