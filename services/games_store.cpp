/*
 * Keeps profiles, scores, achievements and the current sign-in in a SQLite database. The
 * constructor opens it and creates missing tables; after that each query or change prepares its
 * own Statement on the shared connection, binds the values, steps, and lets the destructor
 * finalize it. Errors in preparing, binding or stepping become std::runtime_error. SignIn yields
 * the profile id that the other methods take, and those don't check that the profile exists.
 */
#include "services/games_store.h"

#include <stdexcept>

#include <sqlite3.h>

namespace {

// A prepared statement that finalizes itself; values are bound, never spliced into the text.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    // A throwing constructor runs no destructor, but nothing is left to finalize: SQLite sets the
    // statement to null when preparing fails.
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) Fail();
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) Fail();
    return *this;
  }
  Statement& Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view may end before the step; the
    // explicit length means it needs no closing zero.
    if (sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK)
      Fail();
    return *this;
  }
  // True while a row is there to read.
  bool Step() {
    // Inserts need one Step too, since stepping is what runs them. They end in SQLITE_DONE, so
    // false means finished, not failed.
    int result = sqlite3_step(stmt_);
    if (result == SQLITE_ROW) return true;
    if (result != SQLITE_DONE) Fail();
    return false;
  }
  std::int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
  std::string Text(int column) const {
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text));
  }

 private:
  [[noreturn]] void Fail() const {
    throw std::runtime_error(std::string("Games store: ") + sqlite3_errmsg(db_));
  }

  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// The two-column primary keys allow one row per profile and board, and one per profile and
// achievement; SetScore relies on this to replace a value instead of adding a row.
constexpr const char* SCHEMA = R"(
CREATE TABLE IF NOT EXISTS profiles (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE);
CREATE TABLE IF NOT EXISTS scores (profile INTEGER NOT NULL, board TEXT NOT NULL,
  value INTEGER NOT NULL, PRIMARY KEY (profile, board));
CREATE TABLE IF NOT EXISTS achievements (profile INTEGER NOT NULL, id TEXT NOT NULL,
  unlocked_at INTEGER NOT NULL, PRIMARY KEY (profile, id));
CREATE TABLE IF NOT EXISTS session (key TEXT PRIMARY KEY, value INTEGER NOT NULL);
)";

}  // namespace

GamesStore::GamesStore(const std::filesystem::path& file) {
  std::string name = file.empty() ? std::string(":memory:") : file.string();
  if (sqlite3_open(name.c_str(), &db_) != SQLITE_OK) {
    // SQLite usually gives a handle even when opening fails, and the message belongs to that
    // handle, so it is copied before the close.
    std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("Games store can't be opened: " + message);
  }
  try {
    Exec(SCHEMA);
  } catch (...) {
    // The destructor doesn't run for an object whose constructor throws, so the connection has to
    // be closed here.
    sqlite3_close(db_);
    db_ = nullptr;
    throw;
  }
}

GamesStore::~GamesStore() {
  sqlite3_close(db_);
}

void GamesStore::Exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error("Games store: " + message);
  }
}

std::optional<std::int64_t> GamesStore::CurrentProfile() const {
  // The join drops a session entry whose profile doesn't exist; that counts as nobody signed in.
  Statement query(db_,
                  "SELECT s.value FROM session s JOIN profiles p ON p.id = s.value "
                  "WHERE s.key = 'current'");
  if (!query.Step()) return std::nullopt;
  return query.Int(0);
}

std::int64_t GamesStore::SignIn(std::string_view name) {
  // For a known name the insert does nothing, so the id is looked up afterwards instead of being
  // taken from the insert. A returning player thus keeps the same id and the scores stored under
  // it.
  Statement(db_, "INSERT OR IGNORE INTO profiles (name) VALUES (?1)").Bind(1, name).Step();
  Statement find(db_, "SELECT id FROM profiles WHERE name = ?1");
  find.Bind(1, name);
  if (!find.Step()) throw std::runtime_error("Games store: the profile was not made");
  std::int64_t id = find.Int(0);
  Statement(db_, "INSERT OR REPLACE INTO session (key, value) VALUES ('current', ?1)")
      .Bind(1, id)
      .Step();
  return id;
}

std::string GamesStore::ProfileName(std::int64_t profile) const {
  Statement query(db_, "SELECT name FROM profiles WHERE id = ?1");
  query.Bind(1, profile);
  return query.Step() ? query.Text(0) : std::string();
}

std::optional<std::int64_t> GamesStore::Score(std::int64_t profile, std::string_view board) const {
  Statement query(db_, "SELECT value FROM scores WHERE profile = ?1 AND board = ?2");
  query.Bind(1, profile).Bind(2, board);
  if (!query.Step()) return std::nullopt;
  return query.Int(0);
}

void GamesStore::SetScore(std::int64_t profile, std::string_view board, std::int64_t value) {
  // Replaces whatever is stored, even a higher value; keeping the best one is up to the caller.
  Statement(db_, "INSERT OR REPLACE INTO scores (profile, board, value) VALUES (?1, ?2, ?3)")
      .Bind(1, profile)
      .Bind(2, board)
      .Bind(3, value)
      .Step();
}

std::vector<BoardEntry> GamesStore::Top(std::string_view board, int count) const {
  // The rank is one more than the number of higher values on the board: 90, 70, 70, 50 rank 1, 2,
  // 2, 4. Names, which are unique, order the ties, so the limit cuts at a definite place.
  Statement query(db_,
                  "SELECT p.name, s.value, (SELECT COUNT(*) + 1 FROM scores o WHERE o.board = "
                  "s.board AND o.value > s.value) FROM scores s JOIN profiles p ON p.id = "
                  "s.profile WHERE s.board = ?1 ORDER BY s.value DESC, p.name LIMIT ?2");
  query.Bind(1, board).Bind(2, static_cast<std::int64_t>(count));
  std::vector<BoardEntry> entries;
  while (query.Step())
    entries.push_back({query.Text(0), query.Int(1), static_cast<int>(query.Int(2))});
  return entries;
}

std::optional<BoardEntry> GamesStore::Own(std::int64_t profile, std::string_view board) const {
  std::optional<std::int64_t> value = Score(profile, board);
  if (!value) return std::nullopt;
  Statement query(db_, "SELECT COUNT(*) + 1 FROM scores WHERE board = ?1 AND value > ?2");
  query.Bind(1, board).Bind(2, *value);
  // A COUNT without grouping yields one row even when nothing matches, so the result needs no
  // check; the best value counts 0 higher ones and gets rank 1.
  query.Step();
  return BoardEntry{ProfileName(profile), *value, static_cast<int>(query.Int(0))};
}

bool GamesStore::Unlock(std::int64_t profile, std::string_view achievement, std::int64_t at) {
  // Tested first because a second plain INSERT would break the primary key and throw.
  if (UnlockedAt(profile, achievement)) return false;
  Statement(db_, "INSERT INTO achievements (profile, id, unlocked_at) VALUES (?1, ?2, ?3)")
      .Bind(1, profile)
      .Bind(2, achievement)
      .Bind(3, at)
      .Step();
  return true;
}

std::optional<std::int64_t> GamesStore::UnlockedAt(std::int64_t profile,
                                                   std::string_view achievement) const {
  Statement query(db_, "SELECT unlocked_at FROM achievements WHERE profile = ?1 AND id = ?2");
  query.Bind(1, profile).Bind(2, achievement);
  if (!query.Step()) return std::nullopt;
  return query.Int(0);
}
