// The HTTP port's account of the main loop, in-process: a loop that stopped turning is unhealthy
// even though the HTTP thread still answers.
#include <gtest/gtest.h>
#include <httplib.h>

#include "server/http_api.h"
#include "server/metrics.h"

namespace {

using namespace std::chrono_literals;

TEST(Health, AStaleHeartbeatIsUnhealthyAndOnlyAReadyLoopIsReady) {
  const auto now = server::Health::Clock::now();
  server::Health health;
  health.Beat(now);
  // The limit is exclusive: a beat aged STALL minus 1ms still counts, one aged exactly STALL does
  // not. Passing the time in avoids sleeping.
  EXPECT_TRUE(health.Alive(now + server::Health::STALL - 1ms));
  EXPECT_FALSE(health.Alive(now + server::Health::STALL));

  server::Metrics metrics;
  server::HttpApi http(metrics, "", false);
  // Port 0 lets the system pick a free port, so the client must ask Port() after Start.
  ASSERT_TRUE(http.Start("127.0.0.1", 0));
  httplib::Client client("127.0.0.1", http.Port());
  const auto status = [&](const char* path) {
    auto result = client.Get(path);
    // No response becomes -1, which fails the comparison instead of dereferencing an empty result.
    return result ? result->status : -1;
  };
  EXPECT_EQ(status("/healthz"), 200);
  EXPECT_EQ(status("/readyz"), 503) << "ready before the loop runs";
  metrics.health.SetReady(true);
  EXPECT_EQ(status("/readyz"), 200);

  // Ready stays set here, so the 503 from /readyz comes from the backdated beat alone.
  metrics.health.Beat(server::Health::Clock::now() - server::Health::STALL - 1s);
  EXPECT_EQ(status("/healthz"), 503);
  EXPECT_EQ(status("/readyz"), 503) << "a stuck loop takes no sessions";
  metrics.health.Beat();
  EXPECT_EQ(status("/healthz"), 200);
  metrics.health.SetReady(false);
  EXPECT_EQ(status("/readyz"), 503);
  http.Stop();
}

}  // namespace
