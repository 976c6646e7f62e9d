#include <cstring>
#include <memory>

#include <emscripten/fetch.h>

#include "engine/core/main_thread.h"
#include "engine/platform/storage.h"
#include "services/http_exchange.h"

namespace {

// What one fetch needs until it ends: the browser reads the body and the headers from here.
struct Exchange {
  HttpRequest request;
  std::vector<const char*> headers;  // name, value, ..., nullptr
  engine::TaskSource<HttpAnswer> done;
};

void Finish(emscripten_fetch_t* fetch) {
  std::unique_ptr<Exchange> exchange(static_cast<Exchange*>(fetch->userData));
  HttpAnswer answer;
  // Status 0: no answer, or one the browser withheld (another origin that did not allow ours).
  if (fetch->status != 0) {
    answer.status = fetch->status;
    if (fetch->data) answer.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
  }
  emscripten_fetch_close(fetch);
  // As natively, the completion comes at step 5 of the frame. The files its caller writes then
  // (an account, an outbox) are copied to IndexedDB after it.
  engine::Post([exchange = std::shared_ptr<Exchange>(std::move(exchange)),
                answer = std::move(answer)]() mutable {
    exchange->done.SetResult(std::move(answer));
    engine::StorageChanged();
  });
}

}  // namespace

engine::Task<HttpAnswer> ExchangeHttp(HttpRequest request) {
  auto exchange = std::make_unique<Exchange>();
  exchange->request = std::move(request);
  const HttpRequest& sent = exchange->request;
  for (const auto& [name, value] : sent.headers) {
    exchange->headers.push_back(name.c_str());
    exchange->headers.push_back(value.c_str());
  }
  if (!sent.body.empty()) {
    exchange->headers.push_back("Content-Type");
    exchange->headers.push_back("application/json");
  }
  exchange->headers.push_back(nullptr);
  engine::Task<HttpAnswer> task = exchange->done.GetTask();
  if (!SendableHeaders(sent)) {
    engine::Post([source = exchange->done]() mutable { source.SetResult(HttpAnswer{}); });
    return task;
  }

  emscripten_fetch_attr_t attributes;
  emscripten_fetch_attr_init(&attributes);
  std::strncpy(attributes.requestMethod, sent.method.c_str(), sizeof attributes.requestMethod - 1);
  attributes.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attributes.timeoutMSecs = static_cast<unsigned long>(sent.timeoutSeconds * 1000);
  attributes.requestHeaders = exchange->headers.data();
  if (!sent.body.empty()) {
    attributes.requestData = sent.body.data();
    attributes.requestDataSize = sent.body.size();
  }
  attributes.onsuccess = Finish;
  attributes.onerror = Finish;
  // Files written before the request (a result put in the outbox) are kept even if the page
  // closes before the answer.
  engine::StorageChanged();
  attributes.userData = exchange.release();
  emscripten_fetch(&attributes, sent.url.c_str());
  return task;
}
