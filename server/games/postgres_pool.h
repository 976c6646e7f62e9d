#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/games/sql.h"

namespace games {

// The shared store: a PostgreSQL database that several servers of one community use at once,
// through a pool of connections (libpqxx). A connection the server lost is made again on its
// next use.
class PostgresPool final : public SqlPool {
 public:
  // `url` is a postgresql:// connection address. Opens one connection at once, to fail early;
  // throws std::runtime_error when it can't.
  PostgresPool(std::string url, std::size_t size);
  ~PostgresPool() override;

  void With(const std::function<void(SqlConnection&)>& work) override;
  std::size_t Writers() const override { return size_; }

 private:
  class Connection;
  std::string url_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<std::unique_ptr<Connection>> idle_;
  std::size_t made_ = 0;
  std::size_t size_;
};

// Whether the --db value names a PostgreSQL database rather than a SQLite file.
bool IsPostgresUrl(const std::string& db);

}  // namespace games
