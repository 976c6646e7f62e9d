// The exposition's own arithmetic, in-process: histogram buckets as Prometheus reads them, and the
// process's figures whatever its name.
#include <gtest/gtest.h>
#include <sys/prctl.h>

#include "server/histogram.h"
#include "server/process_metrics.h"
#include "tests/server/server_process.h"

namespace {

TEST(Metrics, AHistogramCountsAValueInTheFirstBucketItDoesNotExceed) {
  server::Histogram histogram{0.1, 1, 10};
  for (double value : {0.0, 0.1, 0.10001, 1.0, 9.99, 10.0, 10.5, 1e9}) histogram.Observe(value);
  std::string out;
  histogram.Render(out, "t");
  struct Case {
    const char* sample;
    double count;
  };
  // Cumulative: each bucket holds everything at or below its bound.
  for (const Case& c :
       {Case{"t_bucket{le=\"0.1\"}", 2}, Case{"t_bucket{le=\"1\"}", 4},
        Case{"t_bucket{le=\"10\"}", 6}, Case{"t_bucket{le=\"+Inf\"}", 8}, Case{"t_count", 8}}) {
    EXPECT_EQ(MetricValue(out, c.sample), c.count) << c.sample << "\n" << out;
  }
  EXPECT_NEAR(MetricValue(out, "t_sum").value_or(0), 1e9 + 31.69001, 1e-3);
}

TEST(Metrics, TheProcessFiguresHoldWhateverTheProgramIsCalled) {
  // /proc/self/stat writes the name in parentheses: one holding ") " must not shift the fields.
  char name[16] = {};
  prctl(PR_GET_NAME, name);
  prctl(PR_SET_NAME, "a) 1 2 (b");
  const std::string out = server::RenderProcessMetrics();
  prctl(PR_SET_NAME, name);
  EXPECT_GT(MetricValue(out, "process_resident_memory_bytes").value_or(0), 1 << 20) << out;
  EXPECT_GE(MetricValue(out, "process_virtual_memory_bytes").value_or(0),
            MetricValue(out, "process_resident_memory_bytes").value_or(1));
  EXPECT_GT(MetricValue(out, "process_start_time_seconds").value_or(0), 1.6e9) << out;
  EXPECT_GE(MetricValue(out, "process_open_fds").value_or(0), 3);
  EXPECT_GE(MetricValue(out, "process_cpu_seconds_total").value_or(-1), 0);
}

}  // namespace
