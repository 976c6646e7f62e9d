#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tests/support/child_process.h"

// A real Redis (Debian's redis-server) of its own, in a temporary folder, on 127.0.0.1 and a free
// port, keeping nothing on disk. As root (CI) it runs as "nobody". Stopped and removed when the
// object goes.
class RedisProcess {
 public:
  RedisProcess();
  ~RedisProcess();
  RedisProcess(const RedisProcess&) = delete;
  RedisProcess& operator=(const RedisProcess&) = delete;

  // The one Redis of this test program, started on first use.
  static RedisProcess& Shared();

  std::uint16_t Port() const { return port_; }
  // Stops it as an outage would; Start brings it back on the same port, empty.
  void Stop();
  void Start();
  // redis://127.0.0.1:PORT, as --matchmaker takes it.
  std::string Url() const;
  // A key prefix no other user of this Redis has had: a directory of its own.
  static std::string FreshPrefix();

 private:
  std::string folder_;
  std::uint16_t port_ = 0;
  std::unique_ptr<ChildProcess> process_;
};
