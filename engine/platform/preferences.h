#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// A durable key-value store of integers and texts, one SQLite file (prefs.db) in a folder.
// Each write is its own transaction and is on disk when the call returns, so it survives the
// process being killed. A key holds one value of one type: reading it as the other type gives
// the default. Several processes may share one folder; a value read, changed and written back
// goes through UpdateInt so that none of their updates is lost. Main thread only.
class Preferences {
 public:
  static constexpr std::string_view FILE_NAME = "prefs.db";

  // Opens (or creates) folder/prefs.db, creating the folder if missing. Throws
  // std::runtime_error naming the file when the store can't be opened.
  explicit Preferences(const std::filesystem::path& folder);
  // A store that keeps nothing after it is gone (tests, no data folder).
  static std::unique_ptr<Preferences> InMemory();
  ~Preferences();
  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;

  // Reads give the default when the key is missing, holds the other type, or the read fails
  // (logged).
  int GetInt(std::string_view key, int defaultValue = 0);
  std::string GetString(std::string_view key, std::string_view defaultValue = {});
  bool HasKey(std::string_view key);

  // Writes throw std::runtime_error carrying SQLite's message when they fail.
  void SetInt(std::string_view key, int value);
  void SetString(std::string_view key, std::string_view value);
  // Reads the integer (the default when missing or of the other type), changes it and writes
  // the result in one transaction that holds the store's write lock throughout, so concurrent
  // updaters, in this process or others, lose nothing. Returns the value written. Throws
  // std::runtime_error carrying SQLite's message; an exception from `change` writes nothing and
  // reaches the caller.
  int UpdateInt(std::string_view key, const std::function<int(int)>& change, int defaultValue = 0);
  // UpdateInt adding `delta`, held at the int range's ends rather than wrapping around.
  int AddInt(std::string_view key, int delta, int defaultValue = 0);
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // The store's file; empty for an in-memory store.
  const std::filesystem::path& File() const { return file_; }

  // The process-wide store the game's preferences go through. Until the app opens one, an
  // in-memory store (with one warning line) so that nothing fails.
  static Preferences& Shared();
  static void SetShared(std::unique_ptr<Preferences> store);

 private:
  struct Memory {};
  explicit Preferences(Memory);
  void Open(const std::string& target);
  sqlite3_stmt* Prepare(const char* sql);
  // Runs a prepared write with the key (and value) bound; throws on failure.
  void RunWrite(sqlite3_stmt* statement, const char* what);
  // Runs the statement text; throws on failure.
  void Exec(const char* sql, const char* what);
  // The integer or the default; true in `failed` when the read itself failed.
  int ReadInt(std::string_view key, int defaultValue, bool& failed);

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* deleteAll_ = nullptr;
};

}  // namespace engine
