/*
 * Holds one process-wide sink, created on first use, which Log calls directly on the caller's
 * thread.
 */
#include "net/log.h"

#include <utility>

namespace net {

namespace {
LogSink& Sink() {
  static LogSink sink;
  return sink;
}
}  // namespace

void SetLogSink(LogSink sink) {
  Sink() = std::move(sink);
}

void Log(LogLevel level, std::string_view line) {
  if (Sink()) Sink()(level, line);
}

}  // namespace net
