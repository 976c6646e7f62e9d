#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace games {

// A value bound to a statement or read from a row. Values always travel apart from the text:
// a statement's text is the program's own, never built from outside input.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, std::string>;

struct SqlResult {
  std::vector<std::vector<SqlValue>> rows;
  std::int64_t changed = 0;  // rows an INSERT, UPDATE or DELETE touched

  std::int64_t Int(std::size_t row, std::size_t column) const;
  const std::string& Text(std::size_t row, std::size_t column) const;
  bool IsNull(std::size_t row, std::size_t column) const;
};

// One connection to a database. Statements number their parameters $1, $2, ... in the order
// they first appear, which both SQLite and PostgreSQL read the same way.
class SqlConnection {
 public:
  virtual ~SqlConnection() = default;
  // Statements without parameters, separated by semicolons.
  virtual void Script(std::string_view sql) = 0;
  virtual SqlResult Run(std::string_view sql, const std::vector<SqlValue>& params = {}) = 0;
  // Starts a transaction that writes: with SQLite it takes the write lock at once.
  virtual void Begin() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  // Holds a lock on `key` until the transaction ends, so that writers of the same records take
  // turns; with one writer at a time (SQLite) there is nothing to do.
  virtual void Lock(std::int64_t key) { (void)key; }
  // Whether an INSERT may run inside another statement's WITH (PostgreSQL): two writes then
  // cost one round trip.
  virtual bool ChainsWrites() const { return false; }
  // The form of an integer key that numbers itself, for the schema's {id}.
  virtual std::string_view IdColumn() const = 0;
  // The form of an integer key whose values come from another table's, for the schema's {key}.
  virtual std::string_view KeyColumn() const { return "BIGINT PRIMARY KEY"; }
  // What follows a table's definition to keep its rows in the order of its primary key.
  virtual std::string_view ClusteredTable() const { return ""; }
};

// Hands out connections: one at a time for SQLite (its one writer), several for PostgreSQL.
class SqlPool {
 public:
  virtual ~SqlPool() = default;
  // Runs `work` with a connection of its own until it returns.
  virtual void With(const std::function<void(SqlConnection&)>& work) = 0;
  // How many transactions that write may run at once.
  virtual std::size_t Writers() const { return 1; }
};

}  // namespace games
