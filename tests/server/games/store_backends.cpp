/*
 * Gives store tests a fresh database of either kind behind one interface. Each backend fixes its
 * location once, a file or a URL, and each Open or Pool call builds a new pool on it, so a store
 * opened later finds the data of an earlier one.
 */
#include "tests/server/games/store_backends.h"

#include <stdexcept>

#include <unistd.h>

#include "server/games/postgres_pool.h"
#include "server/games/sql_store.h"
#include "server/games/sqlite_pool.h"
#include "tests/server/games/postgres_process.h"

namespace {

class SqliteBackend final : public StoreBackend {
 public:
  SqliteBackend() {
    char folder[] = "/tmp/tallino-store-XXXXXX";
    if (!mkdtemp(folder)) throw std::runtime_error("no temporary folder");
    folder_ = folder;
  }
  // Stores and pools from this backend should be gone by now, as their database file goes with the
  // folder.
  ~SqliteBackend() override { std::filesystem::remove_all(folder_); }

  std::unique_ptr<games::Store> Open() override {
    return std::make_unique<games::SqlStore>(Pool());
  }
  std::unique_ptr<games::SqlPool> Pool() override {
    return std::make_unique<games::SqlitePool>((folder_ / "games.db").string());
  }

 private:
  std::filesystem::path folder_;
};

// A database of its own on the test program's PostgreSQL server.
class PostgresBackend final : public StoreBackend {
 public:
  // The first backend made also starts the shared server; later ones only add a database to it.
  PostgresBackend() : url_(PostgresProcess::Shared().CreateDatabase()) {}

  std::unique_ptr<games::Store> Open() override {
    return std::make_unique<games::SqlStore>(Pool());
  }
  std::unique_ptr<games::SqlPool> Pool() override {
    return std::make_unique<games::PostgresPool>(url_, 4);
  }

 private:
  std::string url_;
};

}  // namespace

std::unique_ptr<StoreBackend> MakeSqliteBackend() {
  return std::make_unique<SqliteBackend>();
}

std::unique_ptr<StoreBackend> MakePostgresBackend() {
  return std::make_unique<PostgresBackend>();
}
