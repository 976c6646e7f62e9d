/*
 * Runs SQL for the store on one SQLite connection that a mutex hands to a single caller at a time.
 * With locks, then passes the connection to the caller's work, which calls Begin, Run and Commit
 * or Rollback on it. Run keeps compiled statements by their text and copies rows out before
 * resetting, so results outlive the statement. SQLite's errors surface as std::runtime_error
 * carrying its message.
 */
#include "server/games/sqlite_pool.h"

#include <stdexcept>
#include <string>
#include <unordered_map>

#include <sqlite3.h>

namespace games {

class SqlitePool::Connection final : public SqlConnection {
 public:
  explicit Connection(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
      // A failed open can still yield a handle, which holds the message and must be closed; the
      // text is copied first.
      const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw std::runtime_error("games store: cannot open " + path + ": " + why);
    }
    // Waits up to 5000 ms for a lock held by another connection to the file before a statement
    // fails as busy.
    sqlite3_busy_timeout(db_, 5000);
    // A commit reaches the disk before it returns: a result answered "stored" outlives a power
    // cut, as a PostgreSQL commit does, not only a crash of the server.
    Script("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON");
  }
  ~Connection() override {
    // sqlite3_close refuses while prepared statements remain, so they go first.
    for (auto& [text, stmt] : prepared_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
  }

  void Script(std::string_view sql) override {
    const std::string text(sql);
    char* error = nullptr;
    if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      const std::string why = error ? error : sqlite3_errmsg(db_);
      sqlite3_free(error);
      throw std::runtime_error("games store: " + why);
    }
  }

  SqlResult Run(std::string_view sql, const std::vector<SqlValue>& params) override {
    // Each statement is prepared once and kept: the store's texts are a fixed few.
    sqlite3_stmt*& stmt = prepared_[std::string(sql)];
    if (stmt == nullptr && sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt,
                                              nullptr) != SQLITE_OK) {
      // Drops the null entry the lookup inserted for a text that doesn't compile.
      prepared_.erase(std::string(sql));
      Fail();
    }
    // Resets on every way out, a throw included: a statement left mid-step can't be bound again
    // and keeps its read open.
    struct Done {
      sqlite3_stmt* stmt;
      ~Done() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
      }
    } done{stmt};
    // SQLite would read an unbound parameter as NULL without an error.
    if (sqlite3_bind_parameter_count(stmt) != static_cast<int>(params.size()))
      throw std::runtime_error("games store: a statement got the wrong number of values");
    for (std::size_t i = 0; i < params.size(); ++i) {
      const int index = static_cast<int>(i) + 1;
      int rc = SQLITE_OK;
      if (const auto* number = std::get_if<std::int64_t>(&params[i]))
        rc = sqlite3_bind_int64(stmt, index, *number);
      else if (const auto* text = std::get_if<std::string>(&params[i]))
        rc = sqlite3_bind_text(stmt, index, text->data(), static_cast<int>(text->size()),
                               SQLITE_TRANSIENT);
      else
        rc = sqlite3_bind_null(stmt, index);
      if (rc != SQLITE_OK) Fail();
    }
    SqlResult result;
    for (;;) {
      const int rc = sqlite3_step(stmt);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) Fail();
      std::vector<SqlValue>& row = result.rows.emplace_back();
      const int columns = sqlite3_column_count(stmt);
      for (int c = 0; c < columns; ++c) {
        switch (sqlite3_column_type(stmt, c)) {
          case SQLITE_NULL:
            row.emplace_back(nullptr);
            break;
          case SQLITE_INTEGER:
            row.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(stmt, c)));
            break;
          default: {
            // Floats and blobs land here too. The text is fetched before its size, since the fetch
            // may convert the value and change its length.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
            row.emplace_back(std::string(text ? text : "",
                                         static_cast<std::size_t>(sqlite3_column_bytes(stmt, c))));
          }
        }
      }
    }
    result.changed = sqlite3_changes64(db_);
    return result;
  }

  // Takes the write lock at the start, so a transaction that reads first can't fail later when it
  // turns to writing.
  void Begin() override { Script("BEGIN IMMEDIATE"); }
  void Commit() override { Script("COMMIT"); }
  void Rollback() override {
    // Some errors, such as a full disk, may already have ended the transaction; ROLLBACK would
    // then fail itself.
    if (!sqlite3_get_autocommit(db_)) Script("ROLLBACK");
  }
  std::string_view IdColumn() const override { return "INTEGER PRIMARY KEY"; }
  // The row's own key in the table's b-tree: one tree to write, not a table and its index.
  std::string_view KeyColumn() const override { return "INTEGER PRIMARY KEY"; }
  std::string_view ClusteredTable() const override { return " WITHOUT ROWID"; }

 private:
  [[noreturn]] void Fail() const {
    throw std::runtime_error(std::string("games store: ") + sqlite3_errmsg(db_));
  }

  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> prepared_;
};

SqlitePool::SqlitePool(const std::string& path) : connection_(std::make_unique<Connection>(path)) {}

SqlitePool::~SqlitePool() = default;

void SqlitePool::With(const std::function<void(SqlConnection&)>& work) {
  // Not recursive: work that calls With on the same pool would deadlock.
  std::lock_guard lock(mutex_);
  work(*connection_);
}

}  // namespace games
