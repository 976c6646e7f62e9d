/*
 * Gives each shell test a preferences store in a temporary folder of its own, and removes the
 * folder afterwards. The fixture makes that store the shared one when it is built and takes it out
 * when it is destroyed. In between, RestartStore reopens it, SealStore makes its inserts fail and
 * CountLines searches the log.
 */
#include "tests/shell/shell_fixture.h"

#include <sqlite3.h>
#include <stdlib.h>

#include "engine/core/time.h"

namespace shell_test {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "shell-test-XXXXXX").string();
  // mkdtemp replaces the six X in place, so it needs a writable buffer, and pattern holds the real
  // path only after the call.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // The overload with an error code doesn't throw for a failed removal, which would end the
  // program inside a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// Uses a second connection, yet binds the store already open, because a trigger is part of the
// database file. RAISE(ABORT) undoes the insert and hands its message to the writer.
void SealStore(const std::filesystem::path& file) {
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other,
                         "CREATE TRIGGER seal BEFORE INSERT ON prefs "
                         "BEGIN SELECT RAISE(ABORT, 'store is sealed'); END;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(other);
}

ShellTest::ShellTest() : runtime(std::make_unique<engine::ManualClock>(1.0 / 60.0)) {
  engine::Preferences::SetShared(std::make_unique<engine::Preferences>(data.Path()));
}

ShellTest::~ShellTest() {
  // Runs before the members are destroyed, so the store is let go before its folder is removed.
  engine::Preferences::SetShared(nullptr);
}

void ShellTest::RestartStore() {
  // Drops the old store first, so that the two never have the same folder open together.
  engine::Preferences::SetShared(nullptr);
  engine::Preferences::SetShared(std::make_unique<engine::Preferences>(data.Path()));
}

int ShellTest::CountLines(const std::string& text) const {
  int count = 0;
  // Matches the end of a line, so callers may leave out the prefix, but text followed by anything
  // more doesn't count.
  for (const auto& line : log.Lines()) count += line.text.ends_with(text) ? 1 : 0;
  return count;
}

}  // namespace shell_test
