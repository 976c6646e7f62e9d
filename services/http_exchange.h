#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/task.h"

// One HTTP request and its answer, for the services that talk to a server of ours. Natively it
// goes through cpp-httplib on a worker; in the browser through the page's fetch, which needs no
// thread and is held to the browser's rules (a server of another origin must allow the page's).
struct HttpRequest {
  std::string method = "GET";  // GET or POST
  std::string url;             // scheme://host:port/path?query
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;           // sent as application/json when not empty
  double timeoutSeconds = 5;  // natively connecting and each read or write; in a page, all of it
};

struct HttpAnswer {
  int status = -1;  // -1: no answer (no server, a time-out, a refusal by the browser)
  std::string body;
};

// Sends the request; the task completes on the main thread, at step 5 of a later frame. A header
// that holds a line break or a NUL (a token read from a file someone edited) would split the
// request or stop the page's fetch: such a request is not sent and gets no answer.
engine::Task<HttpAnswer> ExchangeHttp(HttpRequest request);

inline bool SendableHeaders(const HttpRequest& request) {
  for (const auto& [name, value] : request.headers)
    if ((name + value).find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
      return false;
  return true;
}
