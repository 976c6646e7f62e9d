#pragma once

#include <cstddef>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

namespace detail {

// Writes a deferred line's message from the bytes of its values at `out`, which has room for the
// line's bound, and returns where it ends.
using DeferredFormat = char* (*)(char* out, std::span<const std::byte> values);

// The values are read where the caller holds them, as the T they are.
template <auto Format, typename T>
char* FormatDeferred(char* out, std::span<const std::byte> values) {
  return Format(out, std::span<const T>(reinterpret_cast<const T*>(values.data()),
                                        values.size() / sizeof(T)));
}

}  // namespace detail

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

  // A line like Write's whose message `Format(out, values)` writes at `out` and returns the end
  // of, made straight into the text the log keeps (in a batch, or a file's buffer) rather than
  // into a string of its own. `MostBytes(values)` bounds what Format writes: the room the line
  // is given. Neither may use anything but its arguments, nor log.
  template <auto Format, auto MostBytes, typename T>
  requires std::is_trivially_copyable_v<T> &&(alignof(T) <= 8) &&
      std::is_invocable_r_v<char*, decltype(Format), char*, std::span<const T>>&& std::
          is_invocable_r_v<std::size_t, decltype(MostBytes),
                           std::span<const T>> static void WriteDeferred(LogLevel level,
                                                                         std::string_view prefix,
                                                                         std::span<const T>
                                                                             values) {
    WriteDeferredBytes(level, prefix, &detail::FormatDeferred<Format, T>, MostBytes(values),
                       std::as_bytes(values));
  }

  // Where lines go besides any capture. Each call replaces the previous destination.
  static void ToConsole();
  // Replaces what the file held (the new lines are written over the old ones, the rest is cut off
  // on Flush and when the destination changes); throws std::runtime_error naming the file when
  // it can't be opened.
  // With a size limit, a full file moves to "<file>.1" (replacing it) and a new one starts, so the
  // log keeps the latest lines and never takes more than twice the limit.
  static void ToFile(const std::filesystem::path& file, std::size_t maxBytes = 0);
  static void ToNothing();
  static void Flush();

 private:
  static void WriteDeferredBytes(LogLevel level, std::string_view prefix,
                                 detail::DeferredFormat format, std::size_t mostBytes,
                                 std::span<const std::byte> values);
};

// Gathers the lines this thread logs while it lives and hands them to the log together: one lock
// for a buffer of lines instead of one a line, for a loop that logs on every pass. The thread's
// lines keep their order; lines of other threads logged meanwhile come before them. It hands
// over what it holds when full, before an error line, on Flush from this thread, and at its
// end, to wherever the log goes then. A batch made while another lives on the same thread does
// nothing.
class LogBatch {
 public:
  LogBatch();
  ~LogBatch();
  LogBatch(const LogBatch&) = delete;
  LogBatch& operator=(const LogBatch&) = delete;

  struct Lines;

 private:
  std::unique_ptr<Lines> lines_;  // null when another batch gathers this thread's lines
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
