#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "server/games/sql.h"
#include "server/games/store.h"

// A store of each kind the games service runs on, made fresh for a test. `Reopen` gives a new
// store on the same data, as a restarted server would see it.
class StoreBackend {
 public:
  virtual ~StoreBackend() = default;
  virtual std::unique_ptr<games::Store> Open() = 0;
  // The database itself, as the store's pool reaches it, to set up data of an older schema; it
  // migrates nothing.
  virtual std::unique_ptr<games::SqlPool> Pool() = 0;
};

struct BackendKind {
  std::string name;
  std::function<std::unique_ptr<StoreBackend>()> make;
};

// SQLite in a temporary file.
std::unique_ptr<StoreBackend> MakeSqliteBackend();
// A fresh database on a real PostgreSQL server that the test program starts.
std::unique_ptr<StoreBackend> MakePostgresBackend();
