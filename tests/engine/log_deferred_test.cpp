// Deferred lines (the message made later from copied values) and batches (a thread's lines handed
// over together): the texts, their order among all other lines, and nothing lost on the way.

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/log.h"

using engine::Log;
using engine::LogBatch;
using engine::LogCapture;
using engine::LogLevel;

namespace {

char* Put(char* out, std::string_view text) {
  return std::copy(text.begin(), text.end(), out);
}

char* WriteSum(char* out, std::span<const int> values) {
  out = Put(out, "sum");
  int total = 0;
  for (int value : values) {
    out = Put(out, ' ' + std::to_string(value));
    total += value;
  }
  return Put(out, " = " + std::to_string(total));
}

// "sum", " " and an int for each value, " = " and the total.
std::size_t SumBytes(std::span<const int> values) {
  return 3 + 12 * values.size() + 3 + 11;
}

char* WriteNumbered(char* out, std::span<const std::size_t> number) {
  return Put(out, "line " + std::to_string(number[0]));
}

std::size_t NumberedBytes(std::span<const std::size_t>) {
  return 5 + 20;
}

void LogNumbered(std::size_t number) {
  Log::WriteDeferred<WriteNumbered, NumberedBytes>(LogLevel::Info, "",
                                                   std::span<const std::size_t>(&number, 1));
}

std::filesystem::path TempFile(const std::string& name) {
  return std::filesystem::path(testing::TempDir()) / ("log_deferred_" + name + ".log");
}

// The file's lines without their time stamps (24 characters).
std::vector<std::string> LinesOf(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line.substr(24));
  return lines;
}

}  // namespace

TEST(LogDeferred, LinesKeepTheirTextAndPlaceWithOrWithoutABatch) {
  for (bool batched : {false, true}) {
    SCOPED_TRACE(batched ? "in a batch" : "alone");
    auto file = TempFile(batched ? "order_batched" : "order");
    Log::ToFile(file);
    {
      std::optional<LogBatch> batch;
      if (batched) batch.emplace();
      std::array<int, 3> values = {1, 2, 3};
      Log::Info("first");
      Log::WriteDeferred<WriteSum, SumBytes>(LogLevel::Warning, "[p] ",
                                             std::span<const int>(values));
      // The log keeps a copy: what the caller does with its values afterwards doesn't matter.
      values = {7, 7, 7};
      Log::Write(LogLevel::Info, "[p] ", "third");
      Log::WriteDeferred<WriteSum, SumBytes>(LogLevel::Info, "", std::span<const int>());
    }
    Log::Flush();
    Log::ToConsole();
    std::vector<std::string> expected = {"info    first", "warning [p] sum 1 2 3 = 6",
                                         "info    [p] third", "info    sum = 0"};
    EXPECT_EQ(LinesOf(file), expected);
  }
}

TEST(LogDeferred, CapturesGetTheTextAtOnceOrWhenTheBatchEnds) {
  Log::ToNothing();
  LogCapture capture;
  std::array<int, 2> values = {4, 5};
  Log::WriteDeferred<WriteSum, SumBytes>(LogLevel::Info, "[p] ", std::span<const int>(values));
  ASSERT_EQ(capture.Count(), 1u);
  EXPECT_EQ(capture.Lines()[0].text, "[p] sum 4 5 = 9");
  {
    LogBatch batch;
    LogNumbered(1);
    Log::Info("plain");
    EXPECT_EQ(capture.Count(), 1u);
  }
  auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].text, "line 1");
  EXPECT_EQ(lines[2].text, "plain");
  Log::ToConsole();
}

TEST(LogDeferred, AnErrorLineIsWrittenWithEverythingBeforeIt) {
  auto file = TempFile("error");
  Log::ToFile(file);
  LogBatch batch;
  for (std::size_t i = 0; i < 1000; ++i) LogNumbered(i);
  Log::Error("boom");
  // No Flush: the error line itself waits until the file holds it and what came before.
  auto lines = LinesOf(file);
  ASSERT_EQ(lines.size(), 1001u);
  EXPECT_EQ(lines[999], "info    line 999");
  EXPECT_EQ(lines[1000], "error   boom");
  Log::ToConsole();
}

TEST(LogDeferred, BatchesAndOtherThreadsLoseNothingAndKeepEachThreadsOrder) {
  auto file = TempFile("threads");
  Log::ToFile(file);
  constexpr std::size_t LINES = 30000;  // several buffers each
  std::thread batched([] {
    LogBatch batch;
    for (std::size_t i = 0; i < LINES; ++i) LogNumbered(i);
  });
  std::thread plain([] {
    for (std::size_t i = 0; i < LINES; ++i) Log::Info("plain " + std::to_string(i));
  });
  batched.join();
  plain.join();
  Log::Flush();
  Log::ToConsole();
  std::size_t nextBatched = 0;
  std::size_t nextPlain = 0;
  for (const std::string& line : LinesOf(file)) {
    if (line == "info    line " + std::to_string(nextBatched)) {
      ++nextBatched;
    } else {
      ASSERT_EQ(line, "info    plain " + std::to_string(nextPlain));
      ++nextPlain;
    }
  }
  EXPECT_EQ(nextBatched, LINES);
  EXPECT_EQ(nextPlain, LINES);
}

TEST(LogDeferred, NothingIsLostAtExitEvenFromAnOpenBatch) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto file = TempFile("exit");
  std::filesystem::remove(file);
  EXPECT_EXIT(
      {
        Log::ToFile(file);
        {
          LogBatch done;
          for (std::size_t i = 0; i < 20000; ++i) LogNumbered(i);
        }
        LogBatch open;
        for (std::size_t i = 20000; i < 40000; ++i) LogNumbered(i);
        std::exit(3);
      },
      testing::ExitedWithCode(3), "");
  auto lines = LinesOf(file);
  ASSERT_EQ(lines.size(), 40000u);
  EXPECT_EQ(lines.front(), "info    line 0");
  EXPECT_EQ(lines.back(), "info    line 39999");
}

TEST(LogDeferred, AFileIsEmptiedWhenItBecomesTheDestination) {
  auto file = TempFile("emptied");
  std::ofstream(file) << "an old line\n";
  Log::ToFile(file);
  Log::Flush();
  EXPECT_EQ(std::filesystem::file_size(file), 0u);
  // The new lines go over an old file larger than they are: none of its lines stay, nor in the
  // part that moves aside when the file is full.
  for (std::size_t limit : {std::size_t{0}, std::size_t{4000}}) {
    SCOPED_TRACE(limit);
    {
      std::ofstream old(file);
      for (int i = 0; i < 5000; ++i) old << "2026-01-01 00:00:00.000 info    an old line\n";
    }
    std::filesystem::remove(file.string() + ".1");
    Log::ToFile(file, limit);
    for (std::size_t i = 0; i < 200; ++i) LogNumbered(i);
    Log::Flush();
    std::vector<std::string> lines = LinesOf(file);
    if (limit != 0) {
      std::vector<std::string> older = LinesOf(file.string() + ".1");
      lines.insert(lines.begin(), older.begin(), older.end());
    }
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "info    line 199");
    for (const std::string& line : lines) ASSERT_EQ(line.find("old"), std::string::npos) << line;
  }
  Log::Info("a");
  // The same file again: it starts over, after the earlier lines were written.
  Log::ToFile(file);
  Log::Info("b");
  Log::Flush();
  Log::ToConsole();
  EXPECT_EQ(LinesOf(file), std::vector<std::string>{"info    b"});
}
