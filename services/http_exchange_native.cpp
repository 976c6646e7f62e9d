/*
 * Runs one request through a blocking cpp-httplib client on a worker and gives the default answer,
 * status -1, when no response comes back.
 */
#include <chrono>

#include <httplib.h>

#include "services/http_exchange.h"

namespace {

HttpAnswer Exchange(const HttpRequest& request) {
  if (!SendableHeaders(request)) return {};
  // cpp-httplib's client takes the scheme, host and port; the path goes with each request.
  const std::size_t hostAt = request.url.find("://");
  const std::size_t pathAt = request.url.find('/', hostAt == std::string::npos ? 0 : hostAt + 3);
  const std::string origin = request.url.substr(0, pathAt);
  const std::string path = pathAt == std::string::npos ? "/" : request.url.substr(pathAt);
  httplib::Client client(origin);
  const auto timeout = std::chrono::milliseconds(static_cast<long>(request.timeoutSeconds * 1000));
  client.set_connection_timeout(timeout);
  client.set_read_timeout(timeout);
  client.set_write_timeout(timeout);
  httplib::Headers headers(request.headers.begin(), request.headers.end());
  httplib::Result result = request.method == "POST" ? client.Post(path.c_str(), headers,
                                                                  request.body, "application/json")
                                                    : client.Get(path.c_str(), headers);
  // An empty result means the exchange itself failed; an HTTP error such as 404 has a response and
  // keeps its status and body.
  if (!result) return {};
  return {result->status, result->body};
}

}  // namespace

engine::Task<HttpAnswer> ExchangeHttp(HttpRequest request) {
  return engine::RunOnWorker([request = std::move(request)] { return Exchange(request); });
}
