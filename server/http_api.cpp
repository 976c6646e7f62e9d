#include "server/http_api.h"

#include <httplib.h>
#include <sys/socket.h>

#include "server/connection_pool.h"

namespace server {

namespace {

// A client slower than this between two reads, or silent this long between two requests, goes.
constexpr time_t READ_TIMEOUT_S = 2;
constexpr time_t KEEP_ALIVE_TIMEOUT_S = 2;
constexpr std::size_t KEEP_ALIVE_REQUESTS = 20;

// Time-outs, a connection cap with a thread for each connection below it, and a port of its own:
// cpp-httplib's default lets a second server listen on the same port and take half the requests.
// The body cap is the games API's, set beside.
void Harden(httplib::Server& http) {
  http.new_task_queue = [] { return new ConnectionPool(HttpApi::MAX_CONNECTIONS); };
  http.set_read_timeout(READ_TIMEOUT_S, 0);
  http.set_write_timeout(READ_TIMEOUT_S, 0);
  http.set_keep_alive_timeout(KEEP_ALIVE_TIMEOUT_S);
  http.set_keep_alive_max_count(KEEP_ALIVE_REQUESTS);
  http.set_socket_options([](socket_t socket) {
    int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
}

std::unique_ptr<httplib::Server> MakeServer(const HttpApi::Tls* tls) {
  if (tls == nullptr) return std::make_unique<httplib::Server>();
  return std::make_unique<httplib::SSLServer>(tls->certificate.c_str(), tls->key.c_str());
}

}  // namespace

HttpApi::HttpApi(const Metrics& metrics, std::string configDocument, bool hasConfig, const Tls* tls)
    : metrics_(metrics),
      config_(std::move(configDocument)),
      hasConfig_(hasConfig),
      http_(MakeServer(tls)) {
  http_->set_payload_max_length(MAX_BODY_BYTES);
  Harden(*http_);
  // Alive while the main loop turns: this thread answering proves nothing of that loop.
  http_->Get("/healthz", [this](const httplib::Request&, httplib::Response& res) {
    const auto since = metrics_.health.SinceBeat();
    if (since < Health::STALL) {
      res.set_content("ok\n", "text/plain");
      return;
    }
    res.status = 503;
    res.set_content(
        "the main loop has not turned for " +
            std::to_string(std::chrono::duration_cast<std::chrono::seconds>(since).count()) +
            " s\n",
        "text/plain");
  });
  // Ready while it takes new sessions: not before the loop runs, not once a drain began.
  http_->Get("/readyz", [this](const httplib::Request&, httplib::Response& res) {
    if (metrics_.health.Ready() && metrics_.health.Alive()) {
      res.set_content("ready\n", "text/plain");
      return;
    }
    res.status = 503;
    res.set_content("not ready\n", "text/plain");
  });
  http_->Get("/metrics", [this](const httplib::Request&, httplib::Response& res) {
    std::string text = metrics_.Render();
    for (const auto& render : extraMetrics_) text += render();
    res.set_content(text, "text/plain; version=0.0.4");
  });
  http_->Get("/config", [this](const httplib::Request&, httplib::Response& res) {
    if (!hasConfig_) {
      res.status = 404;
      res.set_content("no --game-document given\n", "text/plain");
      return;
    }
    res.set_content(config_, "application/json");
  });
}

HttpApi::~HttpApi() {
  Stop();
}

bool HttpApi::Start(const std::string& bind, std::uint16_t port) {
  if (!http_->is_valid()) return false;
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
