/*
 * Checks how PlayerPrefsManager maps its typed accessors onto the integer and string keys of the
 * shared engine::Preferences store. Values go in on one side and are read on the other, raw key
 * against typed accessor, so a changed key or encoding fails even when setter and getter still
 * agree. RestartStore reopens the same folder to show what reached the disk. SealStore makes
 * inserts fail, to show what a refused write logs and leaves behind.
 */
#include <functional>
#include <regex>
#include <string>

#include "shell/player_prefs_manager.h"
#include "tests/shell/shell_fixture.h"

namespace shell_test {
namespace {

using PrefsTest = ShellTest;
using P = PlayerPrefsManager;

// Looked up on each call because RestartStore replaces the shared object; a reference kept across
// a restart would point at the old store.
engine::Preferences& Store() {
  return engine::Preferences::Shared();
}

TEST_F(PrefsTest, AFreshInstallReadsTheDefaults) {
  EXPECT_FALSE(P::GetMusicStatus()) << "a fresh install is muted";
  EXPECT_EQ(P::GetName(), "");
  EXPECT_EQ(P::PlayerScore(), 0);
  EXPECT_FALSE(P::GetIsGPGSigned());
  EXPECT_FALSE(P::GetUserWantToLogin());
  EXPECT_FALSE(P::GetGPGExit());
  EXPECT_EQ(P::GetLastSelect(), TYPE_OF_GAME::MATCH);
}

TEST_F(PrefsTest, FlagsAreStoredAsIntegersWithTheirOwnEncodings) {
  // The music flag is stored inverted: on writes 0 and off writes 1. The fallback of 9 is neither,
  // so a key that was never written fails the check too.
  P::SetMusicStatus(true);
  EXPECT_EQ(Store().GetInt("musicStatus", 9), 0);
  EXPECT_TRUE(P::GetMusicStatus());
  P::SetMusicStatus(false);
  EXPECT_EQ(Store().GetInt("musicStatus", 9), 1);
  EXPECT_FALSE(P::GetMusicStatus());
  Store().SetInt("musicStatus", 2);
  EXPECT_TRUE(P::GetMusicStatus()) << "anything but 1 is on";

  struct Flag {
    const char* key;
    std::function<void(bool)> set;
    std::function<bool()> get;
  };
  for (const Flag& flag : {Flag{"isGPGSigned", P::SetIsGPGSigned, P::GetIsGPGSigned},
                           Flag{"userWantToLogin", P::SetUserWantToLogin, P::GetUserWantToLogin},
                           Flag{"isGPGExit", P::SetGPGExit, P::GetGPGExit}}) {
    flag.set(true);
    EXPECT_EQ(Store().GetInt(flag.key), 1) << flag.key;
    EXPECT_TRUE(flag.get()) << flag.key;
    // A 2 tells a comparison with 1 from a plain nonzero test. These flags read it as false, while
    // the music flag reads it as on.
    Store().SetInt(flag.key, 2);
    EXPECT_FALSE(flag.get()) << flag.key << ": only 1 is true";
    flag.set(false);
    EXPECT_EQ(Store().GetInt(flag.key, 9), 0) << flag.key;
  }

  P::SetLastSelect(TYPE_OF_GAME::VS1);
  EXPECT_EQ(Store().GetInt("LastSelect"), 2);
  EXPECT_EQ(P::GetLastSelect(), TYPE_OF_GAME::VS1);
  P::SetName("Ada ✓");
  P::SetPlayerScore(1234);
  RestartStore();
  EXPECT_EQ(P::GetName(), "Ada ✓");
  EXPECT_EQ(P::PlayerScore(), 1234);
}

TEST_F(PrefsTest, ThePlayerIdIsMadeOnceAndKeptAcrossRestarts) {
  // Lower-case hex only, with the version digit fixed at 4 and the variant digit at 8, 9, a or b,
  // as in a random UUID.
  const std::regex uuid4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::string id = P::PlayerId();
  EXPECT_TRUE(std::regex_match(id, uuid4)) << id;
  EXPECT_EQ(Store().GetString("playerId"), id);
  RestartStore();
  EXPECT_EQ(P::PlayerId(), id);
  // An empty stored id counts as none, so the next PlayerId call makes and returns a new one.
  Store().SetString("playerId", "");
  std::string renewed = P::PlayerId();
  EXPECT_TRUE(std::regex_match(renewed, uuid4)) << renewed;
  EXPECT_NE(renewed, id);
  EXPECT_NE(P::NewUuid(), P::NewUuid());
}

TEST_F(PrefsTest, AFailedWriteIsLoggedByItsWriterAndChangesNothing) {
  P::SetName("kept");
  // The name has to be stored before this, since the store takes no insert afterwards.
  SealStore(StoreFile());
  struct Writer {
    std::function<void()> write;
    std::string line;  // empty: the writer is silent
  };
  // PlayerId is among the writers because this test has no id stored yet, so reading it tries to
  // save a new one.
  const Writer writers[] = {
      {[] { P::SetMusicStatus(true); }, "          exception on SetMusicStatus: "},
      {[] { P::SetName("lost"); }, "          exception on SetName: "},
      {[] { P::SetPlayerScore(7); }, "          exception on SetPlayerScore: "},
      {[] { P::SetIsGPGSigned(true); }, "          GPG exception on SetIsGPGSigned: "},
      {[] { P::SetUserWantToLogin(true); }, "          GPG exception on SetUserWantToLogin: "},
      {[] { P::PlayerId(); }, "          exception on SetPlayerId: "},
      {[] { P::SetLastSelect(TYPE_OF_GAME::TRAIN); }, ""},
      {[] { P::SetGPGExit(true); }, ""},
  };
  for (const Writer& writer : writers) {
    log.Clear();
    EXPECT_NO_THROW(writer.write());
    auto lines = log.Lines();
    if (writer.line.empty()) {
      EXPECT_TRUE(lines.empty()) << lines.front().text;
      continue;
    }
    ASSERT_EQ(lines.size(), 1u) << writer.line;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test; the exception's type and text come later in the line.
    EXPECT_EQ(lines[0].text.rfind("[Tallino]         " + writer.line, 0), 0u) << lines[0].text;
    EXPECT_NE(lines[0].text.find("std::runtime_error"), std::string::npos) << lines[0].text;
    EXPECT_NE(lines[0].text.find("store is sealed"), std::string::npos) << lines[0].text;
  }
  EXPECT_EQ(P::GetName(), "kept");
  EXPECT_FALSE(P::GetMusicStatus());
}

}  // namespace
}  // namespace shell_test
