#include <cstdlib>
#include <memory>

#include <emscripten.h>

#include "content/http_fetch.h"

namespace {

// A synchronous request of the page's own (the browser's page has no sockets, and the worker jobs
// that fetch run on its one thread). Returns the status, 0 when no answer came, and the body in
// a malloc'd UTF-8 text the caller frees. A page's synchronous request can't set a time-out: the
// browser's own applies.
EM_JS(int, TallinoHttpGet, (const char* url, const char* headers, char** body), {
  var request = new XMLHttpRequest();
  try {
    request.open('GET', UTF8ToString(url), false);
    var lines = UTF8ToString(headers).split('\n');
    for (var i = 0; i + 1 < lines.length; i += 2) request.setRequestHeader(lines[i], lines[i + 1]);
    request.send();
  } catch (error) {
    return 0;
  }
  var text = request.responseText || '';
  var size = lengthBytesUTF8(text) + 1;
  var copy = _malloc(size);
  stringToUTF8(text, copy, size);
  HEAPU32[body >> 2] = copy;
  return request.status;
});

}  // namespace

std::string HttpGet(const std::string& url, const HttpFetchLimits& limits,
                    const std::vector<std::pair<std::string, std::string>>& headers) {
  if (!IsHttpUrl(url)) throw HttpFetchError(url + ": not an http(s) address");
  std::string sent;
  for (const auto& [name, value] : headers) {
    // A line break would split one header into two.
    if (name.find('\n') != std::string::npos || value.find('\n') != std::string::npos) {
      throw HttpFetchError(url + ": a header holds a line break");
    }
    sent += name + "\n" + value + "\n";
  }
  char* raw = nullptr;
  int status = TallinoHttpGet(url.c_str(), sent.c_str(), &raw);
  std::unique_ptr<char, decltype(&std::free)> body(raw, &std::free);
  if (status == 0) throw HttpFetchError(url + ": no connection");
  if (status != 200) throw HttpFetchError(url + ": the server answered " + std::to_string(status));
  std::string text(body.get());
  if (text.size() > limits.maxBytes) {
    throw HttpFetchError(url + ": the answer is larger than " + std::to_string(limits.maxBytes) +
                         " bytes");
  }
  return text;
}
