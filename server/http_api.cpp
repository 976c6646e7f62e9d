#include "server/http_api.h"

#include <httplib.h>

namespace server {

HttpApi::HttpApi(const Metrics& metrics, std::string configDocument, bool hasConfig)
    : metrics_(metrics),
      config_(std::move(configDocument)),
      hasConfig_(hasConfig),
      http_(std::make_unique<httplib::Server>()) {
  http_->set_payload_max_length(MAX_BODY_BYTES);
  http_->Get("/healthz", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("ok\n", "text/plain");
  });
  http_->Get("/metrics", [this](const httplib::Request&, httplib::Response& res) {
    std::string text = metrics_.Render();
    for (const auto& render : extraMetrics_) text += render();
    res.set_content(text, "text/plain; version=0.0.4");
  });
  http_->Get("/config", [this](const httplib::Request&, httplib::Response& res) {
    if (!hasConfig_) {
      res.status = 404;
      res.set_content("no --config given\n", "text/plain");
      return;
    }
    res.set_content(config_, "application/json");
  });
}

HttpApi::~HttpApi() {
  Stop();
}

bool HttpApi::Start(const std::string& bind, std::uint16_t port) {
  if (port == 0) {
    const int bound = http_->bind_to_any_port(bind);
    if (bound <= 0) return false;
    port_ = static_cast<std::uint16_t>(bound);
  } else {
    if (!http_->bind_to_port(bind, port)) return false;
    port_ = port;
  }
  thread_ = std::thread([this] { http_->listen_after_bind(); });
  return true;
}

void HttpApi::Stop() {
  if (!thread_.joinable()) return;
  http_->stop();
  thread_.join();
}

}  // namespace server
