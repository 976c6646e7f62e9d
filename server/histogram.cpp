#include "server/histogram.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace server {

namespace {

// A bucket's bound as people write it (0.0001, not 1e-04).
std::string Bound(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

// The shortest text that reads back as the same double: a sum keeps every digit it has.
std::string Exact(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

}  // namespace

Histogram::Histogram(std::initializer_list<double> bounds)
    : bounds_(bounds), counts_(bounds.size() + 1) {}

void Histogram::Observe(double value, std::uint64_t count) {
  const auto bucket = std::lower_bound(bounds_.begin(), bounds_.end(), value) - bounds_.begin();
  counts_[static_cast<std::size_t>(bucket)].fetch_add(count, std::memory_order_relaxed);
  // Every relay loop observes: the add is one atomic step, so none is lost.
  sum_.fetch_add(value * static_cast<double>(count), std::memory_order_relaxed);
}

void Histogram::Render(std::string& out, const std::string& name) const {
  std::uint64_t below = 0;
  for (std::size_t i = 0; i < counts_.size(); ++i) {
    below += counts_[i].load(std::memory_order_relaxed);
    const std::string le = i < bounds_.size() ? Bound(bounds_[i]) : "+Inf";
    out += name + "_bucket{le=\"" + le + "\"} " + std::to_string(below) + "\n";
  }
  out += name + "_sum " + Exact(sum_.load(std::memory_order_relaxed)) + "\n";
  out += name + "_count " + std::to_string(below) + "\n";
}

}  // namespace server
