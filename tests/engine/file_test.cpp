/*
 * Checks whole-file reads and writes, sets of files replaced together, file identity and directory
 * locks against a real file system. The cases prepare files in a temporary directory, call the
 * engine and then look at the contents and the number of entries, so a forgotten temporary shows
 * up as an extra one. Two cases fork a child with a file size limit to make a write fail halfway,
 * and the parent judges the outcome by the exit code and by what is left on disk.
 */
#include "engine/file.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(File, WriteReplacesWholeAndReadGivesTheBytes) {
  fs::path dir = fs::path(testing::TempDir()) / "file_test";
  fs::create_directories(dir);
  fs::path file = dir / "data.txt";
  engine::WriteFileAtomically(file, "a much longer first text\n");
  // Shorter than the first text, so leftover bytes would show. The explicit length of 3 carries
  // the zero byte, where a plain C string would end after x.
  engine::WriteFileAtomically(file, std::string_view("x\0y", 3));
  EXPECT_EQ(engine::ReadFile(file), std::string("x\0y", 3));
  for (const auto& entry : fs::directory_iterator(dir)) {
    EXPECT_EQ(entry.path().filename(), "data.txt") << "a temporary was left behind";
  }
}

TEST(File, ErrorsNameTheFile) {
  fs::path missing = fs::path(testing::TempDir()) / "no_such_dir" / "f.txt";
  try {
    engine::WriteFileAtomically(missing, "x");
    FAIL() << "write into a missing directory succeeded";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find(missing.string()), std::string::npos);
  }
  EXPECT_THROW(engine::ReadFile(missing), std::runtime_error);

  fs::path directory = fs::path(testing::TempDir());
  try {
    engine::ReadFile(directory);
    FAIL() << "a directory read as a file";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find(directory.string()), std::string::npos)
        << error.what();
  }
}

namespace {

// Gives each case an empty directory named after it, so Entries counts only what that case and the
// engine made.
class FileTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(testing::TempDir()) /
          ("file_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an earlier run left, since the directory is not removed after the case.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void Put(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
  }
  // Counts direct entries only: a subdirectory or a link is one entry, whatever is behind it.
  std::size_t Entries() const {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) ++count;
    return count;
  }
  // The message of the runtime_error `action` throws; fails the test when it throws none.
  template <class Action>
  std::string ErrorOf(Action action) {
    try {
      action();
    } catch (const std::runtime_error& error) {
      return error.what();
    }
    ADD_FAILURE() << "no error";
    return {};
  }

  fs::path dir;
};

}  // namespace

TEST_F(FileTest, InputsAreRegularFilesUnderTheCap) {
  Put(dir / "small.txt", "12345");
  // The cap is inclusive: 5 bytes pass a cap of 5, and the same file is refused at the end of this
  // case with a cap of 4.
  EXPECT_EQ(engine::ReadInputFile(dir / "small.txt", 5), "12345");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  // A relative target is resolved from the link's own directory, so this points to small.txt
  // beside it.
  fs::create_symlink("small.txt", dir / "link");
  EXPECT_EQ(engine::ReadInputFile(dir / "link"), "12345") << "a link to a regular file is read";
  const std::pair<fs::path, std::string> refused[] = {
      {dir / "missing", "No such file"},
      {dir, "it is a directory"},
      {dir / "fifo", "it is a FIFO"},  // without a writer: must not block
      {"/dev/zero", "it is a device"},
  };
  // Each message must name both the file and the reason, so a refusal for some other cause fails
  // the case.
  for (const auto& [file, reason] : refused) {
    std::string message = ErrorOf([&] { engine::ReadInputFile(file); });
    EXPECT_NE(message.find(file.string()), std::string::npos) << message;
    EXPECT_NE(message.find(reason), std::string::npos) << message;
  }
  EXPECT_NE(ErrorOf([&] {
              engine::ReadInputFile(dir / "small.txt", 4);
            }).find("more than the 4 bytes an input may"),
            std::string::npos);
}

TEST_F(FileTest, WritesRefuseWhatIsNotARegularFileAndFollowLinks) {
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_directories(dir / "sub");
  // Replacing one of these by a rename could put a regular file in its place, so the case also
  // checks afterwards that the FIFO and the device are still what they were.
  for (const fs::path& target : {dir / "fifo", dir / "sub", fs::path("/dev/null")}) {
    std::string message = ErrorOf([&] { engine::WriteFileAtomically(target, "x"); });
    EXPECT_NE(message.find("not a regular file"), std::string::npos) << message;
  }
  EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  Put(dir / "real", "old");
  fs::create_symlink("real", dir / "link");
  fs::create_symlink("link", dir / "link2");
  // The write goes through both links to real. Replacing link2 itself would leave real with its
  // old text.
  engine::WriteFileAtomically(dir / "link2", "new");
  EXPECT_TRUE(fs::is_symlink(dir / "link2"));
  EXPECT_TRUE(fs::is_symlink(dir / "link"));
  EXPECT_EQ(engine::ReadFile(dir / "real"), "new");
  // The target does not exist yet, so the write has to create not_yet and keep the link.
  fs::create_symlink("not_yet", dir / "dangling");
  engine::WriteFileAtomically(dir / "dangling", "made");
  EXPECT_EQ(engine::ReadFile(dir / "not_yet"), "made");
  // The two links point to each other, so following them never reaches a file; the write must end
  // with an error that names the path it was given.
  fs::create_symlink("loop_b", dir / "loop_a");
  fs::create_symlink("loop_a", dir / "loop_b");
  EXPECT_NE(ErrorOf([&] { engine::WriteFileAtomically(dir / "loop_a", "x"); }).find("loop_a"),
            std::string::npos);
  // The nine are fifo, sub, real, link, link2, dangling, not_yet, loop_a and loop_b.
  EXPECT_EQ(Entries(), 9u) << "a temporary was left behind";
}

TEST_F(FileTest, AShortWriteFailsAndLeavesTheOldFile) {
  Put(dir / "data", "old contents");
  // The size limit holds for a whole process, and a lowered hard limit can't in general be raised
  // again, so only a child takes it on.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Files of this process can't grow past 1000 bytes, as on a nearly full disk.
    signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit returns an error instead of killing the
    // process, so the engine's own error path runs.
    rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
      engine::WriteFileAtomically(dir / "data", std::string(5000, 'x'));
    } catch (const std::runtime_error& error) {
      // _exit ends the child without running the test framework's exit handlers or flushing output
      // buffers copied from the parent.
      _exit(std::string(error.what()).find((dir / "data").string()) != std::string::npos ? 0 : 2);
    }
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the short write succeeded; 2: no file name";
  EXPECT_EQ(engine::ReadFile(dir / "data"), "old contents");
  EXPECT_EQ(Entries(), 1u) << "a temporary was left behind";
}

TEST_F(FileTest, ASetIsReplacedWholeOrNotAtAll) {
  Put(dir / "a", "old a");
  Put(dir / "b", "old b");
  {
    // Leaves its scope without Commit, which must drop the staged contents and their temporaries.
    engine::FileSet set;
    set.Stage(dir / "a", "new a");
    set.Stage(dir / "b", "new b");
    EXPECT_EQ(engine::ReadFile(dir / "a"), "old a") << "nothing replaced before Commit";
  }
  EXPECT_EQ(engine::ReadFile(dir / "a"), "old a");
  fs::create_directories(dir / "c");
  {
    engine::FileSet set;
    set.Stage(dir / "a", "new a");
    // A directory can't be replaced by a file, and this already shows at Stage, before any file of
    // the set has changed.
    EXPECT_THROW(set.Stage(dir / "c", "new c"), std::runtime_error);
  }
  EXPECT_EQ(engine::ReadFile(dir / "a"), "old a");
  EXPECT_EQ(Entries(), 3u) << "a temporary was left behind";
  engine::FileSet set;
  set.Stage(dir / "a", "new a");
  set.Stage(dir / "b", "new b");
  set.Commit();
  EXPECT_EQ(engine::ReadFile(dir / "a") + engine::ReadFile(dir / "b"), "new anew b");
  EXPECT_EQ(Entries(), 3u);
}

TEST_F(FileTest, ASetWhoseThirdFileFailsLeavesEveryOldFile) {
  for (const char* name : {"a", "b", "c"}) Put(dir / name, std::string("old ") + name);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Files of this process can't grow past 1000 bytes: the third file fails as on a full disk.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    // Stays 1 unless something throws, so a commit that wrongly succeeds is reported as such.
    int code = 1;
    try {
      // Gone, as an error leaves it, before the child ends.
      engine::FileSet set;
      set.Stage(dir / "a", "new a");
      set.Stage(dir / "b", "new b");
      // Only this file exceeds the 1000 bytes. The first two stage without trouble, so the case
      // shows that they are not replaced on their own.
      set.Stage(dir / "c", std::string(5000, 'c'));
      set.Commit();
    } catch (const std::runtime_error& error) {
      code = std::string(error.what()).find((dir / "c").string()) != std::string::npos ? 0 : 2;
    }
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the set was written; 2: no file name";
  EXPECT_EQ(engine::ReadFile(dir / "a") + engine::ReadFile(dir / "b") + engine::ReadFile(dir / "c"),
            "old aold bold c");
  EXPECT_EQ(Entries(), 3u) << "a temporary was left behind";
}

TEST_F(FileTest, ASetLeavesAFileThatAlreadyHoldsItsBytes) {
  // Same size, other bytes: compared, not only measured.
  Put(dir / "same", "kept");
  Put(dir / "other", "old!");
  // Tells a replaced file from an untouched one: a new file renamed over the old brings its own
  // inode number, while a file left alone keeps its number.
  auto inode = [&](const char* name) {
    struct stat info {};
    EXPECT_EQ(stat((dir / name).c_str(), &info), 0);
    return info.st_ino;
  };
  ino_t same = inode("same");
  ino_t other = inode("other");
  engine::FileSet set;
  set.Stage(dir / "same", "kept");
  // Four bytes, as many as "old!", so a comparison by size alone would wrongly leave the old
  // contents.
  set.Stage(dir / "other", "new!");
  set.Stage(dir / "fresh", "made");
  // Covers all three outcomes in one commit: same is left alone, other is replaced and fresh is
  // created.
  set.Commit();
  EXPECT_EQ(inode("same"), same) << "a file holding its bytes was replaced";
  EXPECT_NE(inode("other"), other);
  EXPECT_EQ(engine::ReadFile(dir / "same") + engine::ReadFile(dir / "other") +
                engine::ReadFile(dir / "fresh"),
            "keptnew!made");
  EXPECT_EQ(Entries(), 3u) << "a temporary or an old file was left behind";
}

TEST_F(FileTest, SameFileThroughOtherNames) {
  Put(dir / "a", "x");
  fs::create_hard_link(dir / "a", dir / "hard");
  fs::create_directories(dir / "sub");
  EXPECT_TRUE(engine::IsSameFile(dir / "a", dir / "hard"));
  // The path differs as text but leads to the same file, so comparing path strings would not be
  // enough.
  EXPECT_TRUE(engine::IsSameFile(dir / "a", dir / "sub" / ".." / "a"));
  EXPECT_FALSE(engine::IsSameFile(dir / "a", dir / "sub"));
  // A missing file gives false here, not an exception.
  EXPECT_FALSE(engine::IsSameFile(dir / "a", dir / "missing"));
}

TEST_F(FileTest, ADirectoryLockIsHeldByOneAtATime) {
  std::atomic<bool> taken{false};
  std::thread other;
  {
    engine::DirectoryLock lock(dir);
    // The second lock is taken on another thread because its constructor blocks until the first is
    // released.
    other = std::thread([&] {
      engine::DirectoryLock second(dir);
      taken = true;
    });
    // Gives the other thread time to reach the lock, so a lock that didn't exclude it would very
    // likely set taken by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(taken) << "two holders at once";
  }
  // Must come after the scope that holds the first lock: joining inside it would wait forever for
  // a thread that is waiting for that lock.
  other.join();
  EXPECT_TRUE(taken);
  EXPECT_EQ(Entries(), 0u) << "the lock leaves no file";
  EXPECT_THROW(engine::DirectoryLock(dir / "missing"), std::runtime_error);
}
