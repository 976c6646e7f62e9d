#pragma once

#include <string>

namespace server {

// The process's own figures under the names Prometheus's client libraries give them
// (process_cpu_seconds_total, process_resident_memory_bytes, ...), read from /proc at each call.
// A figure /proc does not give is left out rather than shown as 0.
std::string RenderProcessMetrics();

}  // namespace server
