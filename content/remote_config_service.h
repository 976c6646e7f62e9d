#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/task.h"
#include "engine/event.h"

// What a fetch passes along about the player and the app; nothing yet.
struct UserAttributes {};
struct AppAttributes {};

// The outcome of a fetch, as the fetch-completed notification carries it.
struct ConfigResponse {
  bool success = false;
  std::string origin;  // where the configuration in use came from
  std::string error;   // why the fetch failed, on failure
};

// The remote configuration service: values by key, the default when it holds none, and the
// asynchronous fetch that replaces them. The fetch raises FetchCompleted before its task
// completes. A plain document has nothing to fetch: its fetch only raises the notification.
class RemoteConfigService {
 public:
  virtual ~RemoteConfigService() = default;

  virtual int GetInt(std::string_view key, int defaultValue) const = 0;
  // The value as JSON text.
  virtual std::string GetJson(std::string_view key, std::string_view defaultValue) const = 0;
  // The whole current configuration as JSON text.
  virtual std::string GetJsonConfig() const = 0;

  // Starts the services the fetch needs.
  virtual engine::Task<void> InitializeAsync();
  // Who the fetches are for.
  virtual void SetCustomUserID(std::string_view userId) { customUserId_ = userId; }
  const std::string& CustomUserID() const { return customUserId_; }
  // Raises FetchCompleted, then completes; throws when no configuration could be fetched.
  virtual engine::Task<void> FetchConfigsAsync(UserAttributes user, AppAttributes app);
  // Raised on the main thread at the end of every fetch, successful or not.
  engine::Event<const ConfigResponse&>& FetchCompleted() { return *fetchCompleted_; }

  // The process's service; an empty configuration until one is installed.
  static RemoteConfigService& Instance();
  static std::shared_ptr<RemoteConfigService> Shared();
  static void SetInstance(std::shared_ptr<RemoteConfigService> service);

 protected:
  // Raises FetchCompleted. An error raised by a handler is logged and the fetch goes on; the
  // handlers after it miss this notification.
  void RaiseFetchCompleted(const ConfigResponse& response);

 private:
  std::string customUserId_;
  std::shared_ptr<engine::Event<const ConfigResponse&>> fetchCompleted_ =
      std::make_shared<engine::Event<const ConfigResponse&>>();
};
