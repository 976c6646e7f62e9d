/*
 * Checks the log as a caller sees it, with lines kept in memory by a capture, lines sent to a
 * file, and a file with a size limit that moves aside under a ".1" name when it is full. The
 * destination is shared by the whole process, so each test chooses its own first and returns to
 * the console at the end. Files are read only after Flush, since until then lines may still be on
 * their way to them.
 */
#include "engine/log.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

using engine::Log;
using engine::LogCapture;
using engine::LogLevel;

TEST(Log, CaptureKeepsTextAndLevelWhileItLives) {
  Log::ToNothing();
  LogCapture capture;
  Log::Info("one");
  Log::Warning("two");
  Log::Error("three");
  Log::Exception(std::runtime_error("boom"));
  auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].text, "one");
  EXPECT_EQ(lines[0].level, LogLevel::Info);
  EXPECT_EQ(lines[1].level, LogLevel::Warning);
  EXPECT_EQ(lines[2].level, LogLevel::Error);
  EXPECT_EQ(lines[3].text, "Exception: boom");
  EXPECT_TRUE(capture.Contains("hre"));
  EXPECT_FALSE(capture.Contains("four"));
  {
    LogCapture inner;
    Log::Info("five");
    EXPECT_EQ(inner.Count(), 1u);
  }
  Log::Info("six");
  // "five" went to both captures, not just the inner one, so the outer one holds the first four
  // lines plus "five" and "six".
  EXPECT_EQ(capture.Count(), 6u);
  Log::ToConsole();
}

TEST(Log, FileDestinationGetsTheLines) {
  auto file = std::filesystem::path(testing::TempDir()) / "log_test.log";
  Log::ToFile(file);
  Log::Info("to the file");
  Log::Flush();
  Log::ToConsole();
  std::ifstream in(file);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(all.find("to the file"), std::string::npos);
  // A regular file where a directory should be: the log can't be opened.
  EXPECT_THROW(Log::ToFile(file / "x.log"), std::runtime_error);
}

char* WriteLineNumber(char* out, std::span<const int> number) {
  std::string text = "line " + std::to_string(number[0]);
  return std::copy(text.begin(), text.end(), out);
}

// An upper bound for WriteLineNumber: 5 characters for "line " and 11 for the longest int,
// "-2147483648".
std::size_t LineNumberBytes(std::span<const int>) {
  return 5 + 11;
}

TEST(Log, AFullFileMovesAsideAndTheLatestLinesStay) {
  // The writer thread decides where a file ends, for lines made at once and for lines it makes.
  for (bool deferred : {false, true}) {
    SCOPED_TRACE(deferred ? "deferred lines in a batch" : "plain lines");
    auto file = std::filesystem::path(testing::TempDir()) /
                (deferred ? "log_rotation_deferred_test.log" : "log_rotation_test.log");
    auto previous = std::filesystem::path(file.string() + ".1");
    // A file left by an earlier run would satisfy the exists check below even if nothing had moved
    // aside.
    std::filesystem::remove(previous);
    Log::ToFile(file, 4000);
    {
      // The batch must end before Flush, so it lives in this inner block; its lines are handed
      // over when it closes.
      std::optional<engine::LogBatch> batch;
      if (deferred) batch.emplace();
      for (int i = 0; i < 500; ++i) {
        if (deferred) {
          Log::WriteDeferred<WriteLineNumber, LineNumberBytes>(LogLevel::Info, "",
                                                               std::span<const int>(&i, 1));
        } else {
          Log::Info("line " + std::to_string(i));
        }
      }
    }
    Log::Flush();
    Log::ToConsole();
    ASSERT_TRUE(std::filesystem::exists(previous));
    EXPECT_LE(std::filesystem::file_size(file), 4000u);
    EXPECT_LE(std::filesystem::file_size(previous), 4000u);
    std::ifstream in(file);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("line 499\n"), std::string::npos);
    EXPECT_EQ(all.find("line 0\n"), std::string::npos);
    // Each file starts with a whole line.
    EXPECT_EQ(all.substr(4, 1), "-");
  }
}
