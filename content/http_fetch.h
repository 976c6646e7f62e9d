#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A download that failed; the message says why (the address, then the reason).
class HttpFetchError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct HttpFetchLimits {
  double timeoutSeconds = 5;  // connecting, each read, and the whole transfer
  std::size_t maxBytes = 8 * 1024 * 1024;
};

// Whether the text is an http:// or https:// address.
bool IsHttpUrl(std::string_view text);

// GETs the address and returns the body of a 200 answer. Blocks: call it on a worker thread.
// Throws HttpFetchError for a bad address, no connection, a time-out, another status or a body
// over the limit. HTTPS checks the server's certificate.
std::string HttpGet(const std::string& url, const HttpFetchLimits& limits,
                    const std::vector<std::pair<std::string, std::string>>& headers = {});
