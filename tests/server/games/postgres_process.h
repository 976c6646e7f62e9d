#pragma once

#include <cstdint>
#include <string>

#include <sys/types.h>

// A real PostgreSQL 15 server of its own, in a temporary folder, on 127.0.0.1 and a free port,
// for the length of a test program. It runs as an unprivileged user: as root (CI), the test
// hands the folder to "nobody" and starts the server as that user. Stopped and removed when
// the object goes.
class PostgresProcess {
 public:
  PostgresProcess();
  ~PostgresProcess();
  PostgresProcess(const PostgresProcess&) = delete;
  PostgresProcess& operator=(const PostgresProcess&) = delete;

  // The one server of this test program, started on first use.
  static PostgresProcess& Shared();

  // A new empty database; its postgresql:// address.
  std::string CreateDatabase();
  std::string Url(const std::string& database) const;

 private:
  std::string folder_;
  std::uint16_t port_ = 0;
  pid_t pid_ = -1;
  int databases_ = 0;
};
