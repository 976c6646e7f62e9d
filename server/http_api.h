#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/metrics.h"

namespace httplib {
class Server;
}

namespace server {

// /healthz, /readyz, /metrics and /config on their own threads; it only reads the metrics' atomics
// and the configuration text, which never changes after start. Other services add their routes and
// their part of /metrics before Start.
class HttpApi {
 public:
  // A request body larger than this is refused (413) before it is read.
  static constexpr std::size_t MAX_BODY_BYTES = 64 * 1024;
  // Connections served at once, a thread each; more wait for a thread.
  static constexpr std::size_t MAX_CONNECTIONS = 64;

  // With a certificate and its key (PEM files) it serves HTTPS only.
  struct Tls {
    std::string certificate;
    std::string key;
  };
  HttpApi(const Metrics& metrics, std::string configDocument, bool hasConfig,
          const Tls* tls = nullptr);
  ~HttpApi();

  httplib::Server& Routes() { return *http_; }
  // Text appended to /metrics, asked for on every scrape.
  void AddMetrics(std::function<std::string()> render) {
    extraMetrics_.push_back(std::move(render));
  }

  // Binds; false when it cannot (or the certificate can't be used). Port 0 takes any free port.
  bool Start(const std::string& bind, std::uint16_t port);
  std::uint16_t Port() const { return port_; }
  void Stop();

 private:
  const Metrics& metrics_;
  std::string config_;
  bool hasConfig_;
  std::vector<std::function<std::string()>> extraMetrics_;
  std::unique_ptr<httplib::Server> http_;
  std::thread thread_;
  std::uint16_t port_ = 0;
};

}  // namespace server
