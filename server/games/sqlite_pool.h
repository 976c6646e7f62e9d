#pragma once

#include <filesystem>
#include <memory>
#include <mutex>

#include "server/games/sql.h"

struct sqlite3;

namespace games {

// The embedded store: one SQLite file in WAL mode, one connection and so one writer at a time;
// callers queue for it. ":memory:" keeps everything in memory for the run.
class SqlitePool final : public SqlPool {
 public:
  // Throws std::runtime_error when the file can't be opened.
  explicit SqlitePool(const std::string& path);
  ~SqlitePool() override;

  void With(const std::function<void(SqlConnection&)>& work) override;

 private:
  class Connection;
  std::unique_ptr<Connection> connection_;
  std::mutex mutex_;
};

}  // namespace games
