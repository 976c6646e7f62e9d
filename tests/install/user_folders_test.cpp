// The user's folders: XDG base folders named once after the program, apart by kind; a --data-dir
// that keeps everything in one folder; a former data folder that moves to the new one.

#include "engine/platform/user_folders.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Sets (or, with nullopt, unsets) the XDG variables and HOME for one case, and puts them back.
class Environment {
 public:
  // Each value is copied before unsetenv, which may invalidate the pointer getenv returned. An
  // unset variable is kept as nullopt, apart from one set to an empty string, so that the
  // destructor can restore either state.
  Environment() {
    for (const char* name : NAMES) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
  }
  ~Environment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  // Give it only names listed in NAMES: the destructor restores no others, so another variable
  // would leak into later tests.
  void Set(const char* name, const char* value) { setenv(name, value, 1); }

 private:
  static constexpr const char* NAMES[] = {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                          "XDG_STATE_HOME"};
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(UserFolders, HomeGivesTheXdgDefaultsNamedOnce) {
  Environment environment;
  environment.Set("HOME", "/home/ada");
  engine::UserFolders folders = engine::XdgUserFolders("tallino");
  EXPECT_EQ(folders.data, "/home/ada/.local/share/tallino");
  EXPECT_EQ(folders.cache, "/home/ada/.cache/tallino");
  EXPECT_EQ(folders.state, "/home/ada/.local/state/tallino");
}

// One case per variable: an absolute path replaces the default base, while a relative path and an
// empty value both fall back to the default under HOME. The program's name is appended in all
// three.
TEST(UserFolders, XdgVariablesWinAndRelativeOnesAreIgnored) {
  Environment environment;
  environment.Set("HOME", "/home/ada");
  environment.Set("XDG_DATA_HOME", "/data");
  environment.Set("XDG_CACHE_HOME", "relative/cache");
  environment.Set("XDG_STATE_HOME", "");
  engine::UserFolders folders = engine::XdgUserFolders("tallino");
  EXPECT_EQ(folders.data, "/data/tallino");
  EXPECT_EQ(folders.cache, "/home/ada/.cache/tallino");
  EXPECT_EQ(folders.state, "/home/ada/.local/state/tallino");
}

// Without a base the folder stays empty rather than becoming a path relative to the working
// directory. A relative HOME counts as none, yet an absolute XDG variable still gives its own
// folder beside it.
TEST(UserFolders, NoHomeAndNoVariablesGivesNoFolder) {
  Environment environment;
  engine::UserFolders folders = engine::XdgUserFolders("tallino");
  EXPECT_TRUE(folders.data.empty());
  EXPECT_TRUE(folders.cache.empty());
  EXPECT_TRUE(folders.state.empty());
  environment.Set("HOME", "not/absolute");
  EXPECT_TRUE(engine::XdgUserFolders("tallino").data.empty());
  environment.Set("XDG_CACHE_HOME", "/cache");
  EXPECT_EQ(engine::XdgUserFolders("tallino").cache, "/cache/tallino");
}

// The path is used as given for all three kinds, with no program name appended, unlike the XDG
// folders.
TEST(UserFolders, ADataDirHoldsEverything) {
  engine::UserFolders folders = engine::SingleUserFolder("/tmp/here");
  EXPECT_EQ(folders.data, "/tmp/here");
  EXPECT_EQ(folders.cache, "/tmp/here");
  EXPECT_EQ(folders.state, "/tmp/here");
}

}  // namespace
