#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "server/metrics.h"

namespace httplib {
class Server;
}

namespace server {

// /healthz, /metrics and /config on their own thread; it only reads the metrics' atomics and
// the configuration text, which never changes after start.
class HttpApi {
 public:
  HttpApi(const Metrics& metrics, std::string configDocument, bool hasConfig);
  ~HttpApi();

  // Binds; false when it cannot. Port 0 takes any free port.
  bool Start(const std::string& bind, std::uint16_t port);
  std::uint16_t Port() const { return port_; }
  void Stop();

 private:
  const Metrics& metrics_;
  std::string config_;
  bool hasConfig_;
  std::unique_ptr<httplib::Server> http_;
  std::thread thread_;
  std::uint16_t port_ = 0;
};

}  // namespace server
