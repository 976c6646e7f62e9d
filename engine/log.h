#pragma once

#include <cstddef>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// The engine log: one channel for the whole process, written to the console (stderr, through
// spdlog) by default. Safe to call from any thread; lines keep their order.
class Log {
 public:
  static void Info(std::string_view message);
  // The same with a prefix, without joining the two first.
  static void Write(LogLevel level, std::string_view prefix, std::string_view message);
  static void Warning(std::string_view message);
  static void Error(std::string_view message);
  // An exception entry: error level, "Exception: " and the exception's message.
  static void Exception(const std::exception& error);

  // Where lines go besides any capture. Each call replaces the previous destination.
  static void ToConsole();
  // Truncates the file; throws std::runtime_error naming the file when it can't be opened.
  // With a size limit, a full file moves to "<file>.1" (replacing it) and a new one starts, so the
  // log keeps the latest lines and never takes more than twice the limit.
  static void ToFile(const std::filesystem::path& file, std::size_t maxBytes = 0);
  static void ToNothing();
  static void Flush();
};

// Keeps every line logged while it lives (tests, the script driver's expect-log).
class LogCapture {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };

  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<Line> Lines() const;
  // Whether some captured line contains the text.
  bool Contains(std::string_view text) const;
  std::size_t Count() const;
  void Clear();

  struct Store;

 private:
  std::shared_ptr<Store> store_;
};

}  // namespace engine
