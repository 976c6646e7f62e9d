/*
 * Checks a store of int and text values by key, kept in a SQLite file named prefs.db in the folder
 * it is given. Many tests write through one store and read through another opened later on the
 * same folder, some with the writer in a child process, so they see what reached the file and not
 * what one object remembers. A key holds one value of one type, and reading it as the other type
 * gives the default. Failures to open or write reach the caller as exceptions.
 */
#include "engine/platform/preferences.h"

#include <climits>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace engine {
namespace {

namespace fs = std::filesystem;

class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "prefs-test-XXXXXX").string();
    // mkdtemp replaces the X characters inside pattern itself, so root_ can be set only after this
    // call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    folder_ = root_ / "data";  // not there yet: the store creates it
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
  fs::path folder_;
};

TEST_F(PreferencesTest, DefaultsTypesAndOverwrites) {
  Preferences prefs(folder_);
  EXPECT_TRUE(fs::exists(folder_ / "prefs.db"));
  EXPECT_EQ(prefs.GetInt("missing", 7), 7);
  EXPECT_EQ(prefs.GetString("missing", "none"), "none");
  EXPECT_FALSE(prefs.HasKey("missing"));

  prefs.SetInt("n", 5);
  prefs.SetInt("n", -3);
  EXPECT_EQ(prefs.GetInt("n", 0), -3);
  EXPECT_EQ(prefs.GetString("n", "text default"), "text default");  // an int is not a text

  prefs.SetString("n", "now a text");
  // Writing a text replaced the int under the same key, so reading an int gives the default again.
  EXPECT_EQ(prefs.GetInt("n", 42), 42);
  EXPECT_EQ(prefs.GetString("n"), "now a text");

  prefs.SetString("empty", "");
  EXPECT_TRUE(prefs.HasKey("empty"));
  EXPECT_EQ(prefs.GetString("empty", "default"), "");
  // An empty view may carry no pointer at all; it is still an empty text, not a missing one.
  prefs.SetString("empty view", std::string_view{});
  EXPECT_EQ(prefs.GetString("empty view", "default"), "");
  // An empty key is a key like others, and a view without a pointer names the same one as "".
  prefs.SetInt(std::string_view{}, 9);
  EXPECT_EQ(prefs.GetInt("", 0), 9);

  prefs.SetInt("min", INT_MIN);
  prefs.SetInt("max", INT_MAX);
  EXPECT_EQ(prefs.GetInt("min"), INT_MIN);
  EXPECT_EQ(prefs.GetInt("max"), INT_MAX);
}

TEST_F(PreferencesTest, KeysAndValuesAreDataNeverSql) {
  // The length 10 is given because a plain C string would end at the zero byte, after "nul". The
  // last key is that shorter text, which shows that keys are compared over their full length.
  const std::vector<std::string> keys = {
      "it's", "x'); DROP TABLE prefs; --",    "\"quoted\" key",
      "",     "chiave \xC3\xA8 \xE2\x82\xAC", std::string("nul\0inside", 10),
      "nul",
  };
  {
    // This store closes with the block, so the checks below read what the file holds.
    Preferences prefs(folder_);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      prefs.SetInt(keys[i], static_cast<int>(i));
      prefs.SetString(keys[i] + "/text", keys[i] + "'; DELETE FROM prefs; --");
    }
  }
  Preferences prefs(folder_);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(prefs.GetInt(keys[i], -1), static_cast<int>(i)) << i;
    EXPECT_EQ(prefs.GetString(keys[i] + "/text"), keys[i] + "'; DELETE FROM prefs; --") << i;
  }
  prefs.DeleteKey("nul");
  EXPECT_FALSE(prefs.HasKey("nul"));
  // keys[5] is the key with a zero byte inside; deleting "nul" must not take it along.
  EXPECT_TRUE(prefs.HasKey(keys[5]));
  // Deleting a key that isn't there is no error.
  prefs.DeleteKey("never there");
  prefs.DeleteAll();
  for (const std::string& key : keys) EXPECT_FALSE(prefs.HasKey(key));
  prefs.SetInt("after", 1);
  EXPECT_EQ(prefs.GetInt("after"), 1);
}

TEST_F(PreferencesTest, WritesSurviveAKilledProcess) {
  for (bool sigkill : {false, true}) {
    SCOPED_TRACE(sigkill ? "SIGKILL" : "_exit");
    fs::remove_all(folder_);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child opens its own store after the fork, as a SQLite connection must not be carried
      // across one.
      Preferences prefs(folder_);
      prefs.SetInt("score", 1234);
      prefs.SetString("name", "Ada");
      // Neither SIGKILL nor _exit runs destructors, so the values survive only if each Set call
      // had already committed its own.
      if (sigkill) raise(SIGKILL);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (sigkill) {
      ASSERT_TRUE(WIFSIGNALED(status));
      EXPECT_EQ(WTERMSIG(status), SIGKILL);
    } else {
      ASSERT_TRUE(WIFEXITED(status));
    }
    Preferences prefs(folder_);
    EXPECT_EQ(prefs.GetInt("score"), 1234);
    EXPECT_EQ(prefs.GetString("name"), "Ada");
  }
}

TEST_F(PreferencesTest, AStoreThatCannotOpenNamesItsFile) {
  // The two folders fail at different steps: a plain file stands where the store needs its folder,
  // or the folder is there but prefs.db can't be opened as a file.
  std::ofstream(root_ / "plain-file") << "x";
  fs::create_directories(root_ / "dir-db" / "prefs.db");  // a folder where the file should be
  for (const fs::path& folder : {root_ / "plain-file", root_ / "dir-db"}) {
    try {
      Preferences prefs(folder);
      // Without this, a store that opened after all would let the test pass.
      ADD_FAILURE() << "opened " << folder;
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find((folder / "prefs.db").string()), std::string::npos)
          << error.what();
    }
  }
}

TEST_F(PreferencesTest, AFailedWriteThrowsWithTheStoresMessage) {
  Preferences prefs(folder_);
  prefs.SetInt("kept", 1);
  // Another connection makes every later write fail inside SQLite.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((folder_ / "prefs.db").c_str(), &other), SQLITE_OK);
  // Triggers are part of the database, so they also act on writes from the store's own connection.
  // RAISE(ABORT) undoes the statement and supplies the message that the exception must carry.
  ASSERT_EQ(sqlite3_exec(other,
                         "CREATE TRIGGER seal BEFORE INSERT ON prefs "
                         "BEGIN SELECT RAISE(ABORT, 'store is sealed'); END;"
                         "CREATE TRIGGER seal_delete BEFORE DELETE ON prefs "
                         "BEGIN SELECT RAISE(ABORT, 'store is sealed'); END;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(other);

  auto expectSealed = [](auto write) {
    try {
      write();
      ADD_FAILURE() << "the write did not throw";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find("store is sealed"), std::string::npos)
          << error.what();
    }
  };
  expectSealed([&] { prefs.SetInt("kept", 2); });
  expectSealed([&] { prefs.SetString("new", "v"); });
  expectSealed([&] { prefs.DeleteKey("kept"); });
  // The store is still usable for reads, and the failed writes changed nothing.
  EXPECT_EQ(prefs.GetInt("kept"), 1);
  EXPECT_FALSE(prefs.HasKey("new"));
}

TEST_F(PreferencesTest, ConcurrentUpdatersLoseNoUpdate) {
  constexpr int PROCESSES = 8;
  constexpr int UPDATES = 25;
  { Preferences(folder_).SetInt("runs", 0); }
  std::vector<pid_t> children;
  for (int i = 0; i < PROCESSES; ++i) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int code = 0;
      try {
        Preferences prefs(folder_);
        for (int n = 0; n < UPDATES; ++n) {
          // The read and the write must be one step: if two children both read 10 and both wrote
          // 11, an update would be lost and the total would fall short of 8 * 25 = 200.
          prefs.AddInt("runs", 1);
          // A read-modify-write of its own kind, doubling from a value only this child writes.
          prefs.UpdateInt(
              "child" + std::to_string(i), [](int v) { return v * 2; }, 1);
        }
      } catch (...) {
        code = 1;
      }
      _exit(code);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "an updater failed";
  }
  Preferences prefs(folder_);
  EXPECT_EQ(prefs.GetInt("runs"), PROCESSES * UPDATES);
  // The key starts from the default 1 and is doubled 25 times, giving 33554432, which still fits
  // an int.
  EXPECT_EQ(prefs.GetInt("child3"), 1 << UPDATES);
}

TEST_F(PreferencesTest, UpdatesStartFromTheDefaultAndAFailedChangeWritesNothing) {
  Preferences prefs(folder_);
  // A missing key counts from the default, 10 + 5 = 15. The result is stored, so the next call
  // goes from 15 to -5 and its own default plays no part.
  EXPECT_EQ(prefs.AddInt("n", 5, 10), 15);
  EXPECT_EQ(prefs.AddInt("n", -20), -5);
  prefs.SetString("text", "not a number");
  EXPECT_EQ(prefs.AddInt("text", 1), 1) << "a key of the other type counts from the default";
  prefs.SetInt("top", INT_MAX);
  EXPECT_EQ(prefs.AddInt("top", 1), INT_MAX) << "held at the end, not wrapped";
  // The exception from the change function passes through to the caller, and the value stays at
  // -5.
  EXPECT_THROW(prefs.UpdateInt("n", [](int) -> int { throw std::runtime_error("no"); }),
               std::runtime_error);
  EXPECT_EQ(prefs.GetInt("n"), -5);
  EXPECT_EQ(prefs.AddInt("n", 1), -4) << "the store is usable after a failed change";
}

TEST(SharedPreferences, WorksInMemoryUntilTheAppOpensAStore) {
  // Drops whatever store was shared before, so the next use of Shared starts with an empty one in
  // memory, which has no file name.
  Preferences::SetShared(nullptr);
  Preferences::Shared().SetInt("k", 3);
  EXPECT_EQ(Preferences::Shared().GetInt("k"), 3);
  EXPECT_TRUE(Preferences::Shared().File().empty());
  Preferences::SetShared(Preferences::InMemory());
  // Each in-memory store has its own contents, so the key doesn't follow into the new one.
  EXPECT_FALSE(Preferences::Shared().HasKey("k"));
  Preferences::SetShared(nullptr);
}

}  // namespace
}  // namespace engine
