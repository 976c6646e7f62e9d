#include "services/http_exchange.h"

#include <atomic>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "engine/core/runtime.h"

namespace {

// A server on 127.0.0.1 that echoes what it was sent, and counts the requests it saw.
class HttpExchangeTest : public testing::Test {
 protected:
  void SetUp() override {
    // Each frame first waits for the worker's jobs: the answer lands in the next one.
    runtime_.SetDeterministic(true);
    server_.Get("/echo", [this](const httplib::Request& request, httplib::Response& response) {
      ++requests_;
      response.set_content("GET " + request.get_header_value("Authorization"), "text/plain");
    });
    server_.Post("/echo", [this](const httplib::Request& request, httplib::Response& response) {
      ++requests_;
      response.status = 409;
      response.set_content(request.get_header_value("Content-Type") + " " + request.body,
                           "text/plain");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    // Bound and listening already: a connection waits until the thread takes it.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  void TearDown() override {
    server_.stop();
    thread_.join();
  }
  // The answer, once the runtime's frames have brought it to the main thread.
  HttpAnswer Exchange(HttpRequest request) {
    engine::Task<HttpAnswer> task = ExchangeHttp(std::move(request));
    for (int frame = 0; frame < 3 && !task.IsDone(); ++frame) runtime_.Step();
    EXPECT_TRUE(task.IsDone());
    return task.IsDone() ? task.Get() : HttpAnswer{};
  }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  engine::Runtime runtime_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<int> requests_ = 0;
};

TEST_F(HttpExchangeTest, AnswersComeWithTheirStatusAndBody) {
  const HttpAnswer got = Exchange({"GET", Url("/echo"), {{"Authorization", "Bearer abc"}}, "", 5});
  EXPECT_EQ(got.status, 200);
  EXPECT_EQ(got.body, "GET Bearer abc");
  // A refusal is an answer too: its body comes with it.
  const HttpAnswer refused = Exchange({"POST", Url("/echo"), {}, R"({"a":1})", 5});
  EXPECT_EQ(refused.status, 409);
  EXPECT_EQ(refused.body, R"(application/json {"a":1})");
}

TEST_F(HttpExchangeTest, NoServerOrAnUnsendableHeaderIsNoAnswer) {
  struct Case {
    const char* what;
    HttpRequest request;
  };
  const Case cases[] = {
      {"a line break in a value",
       {"GET", Url("/echo"), {{"Authorization", "a\r\nX-Evil: 1"}}, "", 5}},
      {"a NUL in a value",
       {"GET", Url("/echo"), {{"Authorization", std::string("a\0b", 3)}}, "", 5}},
      {"a line break in a name", {"GET", Url("/echo"), {{"X-A\nB", "1"}}, "", 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Exchange(c.request).status, -1);
  }
  EXPECT_EQ(requests_, 0);
  server_.stop();
  EXPECT_EQ(Exchange({"GET", Url("/echo"), {}, "", 2}).status, -1);
}

}  // namespace
