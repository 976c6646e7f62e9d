/*
 * Downloads one http or https address into memory with httplib, blocking until the answer ends or
 * a limit is hit. The address is split into the server to connect to and the path to ask for; the
 * body then arrives in pieces through a callback that checks size and time before keeping each
 * one. A failed step ends as an HttpFetchError whose message opens with the address.
 */
#include "content/http_fetch.h"

#include <chrono>
#include <cmath>
#include <regex>

#include <httplib.h>

namespace {

struct Url {
  std::string origin;  // scheme://host[:port]
  std::string target;  // path and query
};

Url Split(const std::string& url) {
  static const std::regex form(R"(^(https?://[^/?#\s]+)([^#\s]*)(#.*)?$)", std::regex::icase);
  std::smatch parts;
  if (!std::regex_match(url, parts, form)) throw HttpFetchError(url + ": not an http(s) address");
  std::string target = parts[2].str();
  if (target.empty() || target[0] != '/') target = "/" + target;
  return {parts[1].str(), target};
}

// What went wrong, in words.
std::string Describe(httplib::Error error) {
  switch (error) {
    case httplib::Error::Connection:
      return "no connection";
    case httplib::Error::ConnectionTimeout:
      return "timed out connecting";
    case httplib::Error::Read:
      return "no answer in time (or the connection broke)";
    case httplib::Error::Write:
      return "the request could not be sent";
    case httplib::Error::SSLConnection:
      return "the secure connection failed";
    case httplib::Error::SSLServerVerification:
      return "the server's certificate is not trusted";
    default:
      return "failed (" + httplib::to_string(error) + ")";
  }
}

template <class Client>
void SetTimeouts(Client& client, double seconds) {
  // Rounded up, so that a positive time-out below a microsecond doesn't become zero: 0.4
  // microseconds gives 1.
  auto span = std::chrono::microseconds(static_cast<long long>(std::ceil(seconds * 1e6)));
  client.set_connection_timeout(span);
  client.set_read_timeout(span);
  client.set_write_timeout(span);
}

}  // namespace

std::string HttpGet(const std::string& url, const HttpFetchLimits& limits,
                    const std::vector<std::pair<std::string, std::string>>& headers) {
  Url parts = Split(url);
  httplib::Client client(parts.origin);
  if (!client.is_valid()) throw HttpFetchError(url + ": not an http(s) address");
  SetTimeouts(client, limits.timeoutSeconds);
  // A redirect isn't followed, so a 302 ends below as a status other than 200.
  client.set_follow_location(false);

  httplib::Headers sent;
  for (const auto& [name, value] : headers) sent.emplace(name, value);
  const auto deadline =
      std::chrono::steady_clock::now() +
      std::chrono::microseconds(static_cast<long long>(limits.timeoutSeconds * 1e6));
  std::string body;
  bool tooLarge = false;
  bool tooSlow = false;
  httplib::Result result =
      client.Get(parts.target, sent, [&](const char* data, std::size_t length) {
        // Checked before appending, so `body` never grows past the limit; exactly maxBytes still
        // passes.
        tooLarge = body.size() + length > limits.maxBytes;
        // A server that trickles bytes must not hold the fetch past its time-out.
        tooSlow = std::chrono::steady_clock::now() > deadline;
        if (tooLarge || tooSlow) return false;
        body.append(data, length);
        return true;
      });
  // Returning false from the callback makes the Get itself fail, so both flags are looked at
  // before `result`, whose error would only say that the transfer was cancelled.
  if (tooLarge) {
    throw HttpFetchError(url + ": the answer is larger than " + std::to_string(limits.maxBytes) +
                         " bytes");
  }
  if (tooSlow) throw HttpFetchError(url + ": timed out");
  if (!result) throw HttpFetchError(url + ": " + Describe(result.error()));
  if (result->status != 200) {
    throw HttpFetchError(url + ": the server answered " + std::to_string(result->status));
  }
  return body;
}
