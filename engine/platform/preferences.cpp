/*
 * Stores integers and texts in one SQLite table through four statements prepared when the store
 * opens. Both constructors end in Open(), which checks a file store for damage, creates the table
 * and prepares the statements. Each method then binds its key, steps its statement and lets
 * StatementReset make it reusable. Failed reads are logged and give a default, whereas failed
 * writes throw. UpdateInt() wraps a read and a write in one explicit transaction, and AddInt()
 * builds on it.
 */
#include "engine/platform/preferences.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <utility>

#include <sqlite3.h>

#include "engine/log.h"
#include "engine/platform/storage.h"

namespace engine {

namespace {

// Long enough for a queue of other processes' transactions, each a few milliseconds.
constexpr int BUSY_TIMEOUT_MS = 5000;

// Leaves a statement ready for its next use, whatever happened to this one.
struct StatementReset {
  sqlite3_stmt* statement;
  // Running in a destructor covers early returns and exceptions too. A select left standing on a
  // row would keep its read transaction open, and bindings otherwise survive a reset.
  ~StatementReset() {
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
  }
};

// SQLite binds a null pointer as NULL, which an empty view may carry; it is an empty text here.
void BindText(sqlite3_stmt* statement, int index, std::string_view text) {
  const char* data = text.data() != nullptr ? text.data() : "";
  // SQLITE_TRANSIENT makes SQLite copy the text at once, so the caller's view need not outlive the
  // call. The explicit length means the view needs no terminating zero.
  sqlite3_bind_text64(statement, index, data, text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

std::unique_ptr<Preferences>& SharedStore() {
  static std::unique_ptr<Preferences> store;
  return store;
}

}  // namespace

Preferences::Preferences(const std::filesystem::path& folder) : file_(folder / FILE_NAME) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    throw std::runtime_error("Preferences: cannot open " + file_.string() + ": " + error.message());
  }
  Open(file_.string());
}

Preferences::Preferences(Memory) {
  // file_ stays empty here, and that is how Open() knows to skip the commit hook, the journal
  // settings and the damage check.
  Open(":memory:");
}

std::unique_ptr<Preferences> Preferences::InMemory() {
  return std::unique_ptr<Preferences>(new Preferences(Memory{}));
}

Preferences::~Preferences() {
  // Statements go first, because sqlite3_close refuses to close a connection that still has
  // unfinalized ones.
  for (sqlite3_stmt* statement : {select_, insert_, delete_, deleteAll_}) {
    sqlite3_finalize(statement);
  }
  sqlite3_close(db_);
}

void Preferences::Open(const std::string& target) {
  const std::string name = file_.empty() ? target : file_.string();
  // Open() runs inside a constructor, so when it throws the destructor does not run and the
  // connection has to be closed here. The message is already a std::string by then, as closing
  // frees the text sqlite3_errmsg points to.
  auto fail = [&](const std::string& message) {
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("Preferences: cannot open " + name + ": " + message);
  };
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  if (sqlite3_open_v2(target.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    // SQLite normally hands back a connection even when opening fails, and it carries the reason;
    // null means it could not allocate one.
    fail(db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory");
  }
  sqlite3_busy_timeout(db_, BUSY_TIMEOUT_MS);
  if (!file_.empty()) {
    SaveAfterEachCommit(db_);
    // WAL with full sync: a write that returned is on disk, and readers never block it.
    if (sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr,
                     nullptr) != SQLITE_OK) {
      Log::Warning("Preferences: " + name + " keeps its journal mode: " + sqlite3_errmsg(db_));
    }
  }
  // A damaged file opens as if whole and fails later, or never: its pages are checked first.
  if (!file_.empty()) {
    std::string verdict;
    // quick_check gives a single row "ok" for a sound file, else a row per problem. Only the first
    // is kept, and returning 0 lets the query run on.
    auto first = [](void* out, int, char** values, char**) {
      if (static_cast<std::string*>(out)->empty() && values[0] != nullptr) {
        *static_cast<std::string*>(out) = values[0];
      }
      return 0;
    };
    if (sqlite3_exec(db_, "PRAGMA quick_check", first, &verdict, nullptr) != SQLITE_OK) {
      fail(sqlite3_errmsg(db_));
    }
    if (verdict != "ok") fail("the store is damaged: " + verdict);
  }
  // The value column has no declared type, so SQLite keeps what was bound: the text "5" stays text
  // and GetInt gives the default for it. The type checks in the readers depend on this.
  if (sqlite3_exec(db_,
                   "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value) "
                   "WITHOUT ROWID",
                   nullptr, nullptr, nullptr) != SQLITE_OK) {
    fail(sqlite3_errmsg(db_));
  }
  try {
    select_ = Prepare("SELECT value FROM prefs WHERE key = ?1");
    insert_ = Prepare("INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)");
    delete_ = Prepare("DELETE FROM prefs WHERE key = ?1");
    deleteAll_ = Prepare("DELETE FROM prefs");
  } catch (const std::runtime_error& error) {
    // Statements not yet prepared are still null, and finalizing null does nothing.
    for (sqlite3_stmt* statement : {select_, insert_, delete_, deleteAll_}) {
      sqlite3_finalize(statement);
    }
    fail(error.what());
  }
}

sqlite3_stmt* Preferences::Prepare(const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
      SQLITE_OK) {
    throw std::runtime_error(sqlite3_errmsg(db_));
  }
  return statement;
}

int Preferences::ReadInt(std::string_view key, int defaultValue, bool& failed) {
  StatementReset reset{select_};
  BindText(select_, 1, key);
  int rc = sqlite3_step(select_);
  // SQLITE_DONE means the key is missing, which is a normal answer; only other codes count as a
  // failed read.
  failed = rc != SQLITE_ROW && rc != SQLITE_DONE;
  if (rc != SQLITE_ROW || sqlite3_column_type(select_, 0) != SQLITE_INTEGER) return defaultValue;
  sqlite3_int64 value = sqlite3_column_int64(select_, 0);
  // The column holds 64 bits. A stored 3000000000 gives the default rather than a truncated
  // number.
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
    return defaultValue;
  }
  return static_cast<int>(value);
}

int Preferences::GetInt(std::string_view key, int defaultValue) {
  bool failed = false;
  int value = ReadInt(key, defaultValue, failed);
  if (failed) Log::Error(std::string("Preferences: read failed: ") + sqlite3_errmsg(db_));
  return value;
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) {
  StatementReset reset{select_};
  BindText(select_, 1, key);
  int rc = sqlite3_step(select_);
  if (rc == SQLITE_ROW) {
    if (sqlite3_column_type(select_, 0) != SQLITE_TEXT) return std::string(defaultValue);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select_, 0));
    // The text belongs to the statement and dies at its reset, so it is copied here, before the
    // StatementReset destructor runs. Using the byte count keeps embedded zeros.
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(select_, 0)));
  }
  if (rc != SQLITE_DONE)
    Log::Error(std::string("Preferences: read failed: ") + sqlite3_errmsg(db_));
  return std::string(defaultValue);
}

bool Preferences::HasKey(std::string_view key) {
  StatementReset reset{select_};
  BindText(select_, 1, key);
  int rc = sqlite3_step(select_);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    Log::Error(std::string("Preferences: read failed: ") + sqlite3_errmsg(db_));
  }
  return rc == SQLITE_ROW;
}

void Preferences::SetInt(std::string_view key, int value) {
  StatementReset reset{insert_};
  BindText(insert_, 1, key);
  sqlite3_bind_int64(insert_, 2, value);
  RunWrite(insert_, "write");
}

void Preferences::SetString(std::string_view key, std::string_view value) {
  StatementReset reset{insert_};
  BindText(insert_, 1, key);
  BindText(insert_, 2, value);
  RunWrite(insert_, "write");
}

int Preferences::UpdateInt(std::string_view key, const std::function<int(int)>& change,
                           int defaultValue) {
  // IMMEDIATE takes the write lock before the read (waiting up to the busy timeout), so no other
  // writer can slip in between the read and the write.
  Exec("BEGIN IMMEDIATE", "update");
  // BEGIN stays outside the try: if it fails, there is no transaction of this call to roll back.
  try {
    bool failed = false;
    int value = ReadInt(key, defaultValue, failed);
    if (failed) {
      throw std::runtime_error(std::string("Preferences: update failed: ") + sqlite3_errmsg(db_));
    }
    // The callback runs with the write lock held, so it should be quick. It must not call
    // UpdateInt or AddInt on this store, as SQLite does not nest BEGIN.
    value = change(value);
    SetInt(key, value);
    Exec("COMMIT", "update");
    return value;
  } catch (...) {
    // The result is ignored on purpose: SQLite may have rolled back by itself after some errors,
    // and the first exception is the one to pass on.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

int Preferences::AddInt(std::string_view key, int delta, int defaultValue) {
  return UpdateInt(
      key,
      [delta](int value) {
        // Two ints cannot overflow 64 bits. For example 2147483600 + 100 gives 2147483700, which
        // is clamped to 2147483647.
        std::int64_t sum = static_cast<std::int64_t>(value) + delta;
        return static_cast<int>(std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(),
                                                         std::numeric_limits<int>::max()));
      },
      defaultValue);
}

void Preferences::DeleteKey(std::string_view key) {
  StatementReset reset{delete_};
  BindText(delete_, 1, key);
  RunWrite(delete_, "delete");
}

void Preferences::DeleteAll() {
  StatementReset reset{deleteAll_};
  RunWrite(deleteAll_, "delete");
}

void Preferences::RunWrite(sqlite3_stmt* statement, const char* what) {
  // Deleting a key that does not exist also ends in SQLITE_DONE, so it is no error.
  if (sqlite3_step(statement) != SQLITE_DONE) {
    throw std::runtime_error(std::string("Preferences: ") + what +
                             " failed: " + sqlite3_errmsg(db_));
  }
}

void Preferences::Exec(const char* sql, const char* what) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    throw std::runtime_error(std::string("Preferences: ") + what +
                             " failed: " + sqlite3_errmsg(db_));
  }
}

Preferences& Preferences::Shared() {
  std::unique_ptr<Preferences>& store = SharedStore();
  if (!store) {
    Log::Warning("Preferences: no store opened; keeping preferences in memory only");
    // Values written to this fallback are not carried over to a store installed later.
    store = InMemory();
  }
  return *store;
}

void Preferences::SetShared(std::unique_ptr<Preferences> store) {
  // Destroys the previous store, so references obtained from Shared() must not be kept across this
  // call. After a null store, the next Shared() makes a new in-memory one.
  SharedStore() = std::move(store);
}

}  // namespace engine
