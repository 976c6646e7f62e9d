#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace server {

// A Prometheus histogram of fixed buckets: the relay loops observe, another thread renders. Each
// bucket is counted apart and summed on render, so the buckets a scrape shows always rise and the
// +Inf bucket is the count even while observations go on.
class Histogram {
 public:
  // The buckets' upper bounds, ascending; +Inf is added.
  explicit Histogram(std::initializer_list<double> bounds);

  // `count` observations of `value` in one step: a loop observes a pass's forwards together.
  void Observe(double value, std::uint64_t count = 1);
  // The samples of the family `name` (its HELP and TYPE written by the caller).
  void Render(std::string& out, const std::string& name) const;

 private:
  std::vector<double> bounds_;
  std::vector<std::atomic<std::uint64_t>> counts_;  // one a bucket, the last one +Inf's
  std::atomic<double> sum_{0};
};

}  // namespace server
