#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "engine/log_records.h"

namespace engine::detail {

// The log's file destination. The caller's thread only records each line (LogRecords); a layout
// thread of its own makes the text and lays the lines out, and a disk thread writes them. So a
// thread logging in a hot loop pays neither for the formatting nor for the disk, and the two
// overlap. An error line, Flush and the end
// wait until everything before them is written. With a size limit, a full file moves to "<file>.1"
// and a new one starts, at the same line as if each line were written at once.
class LogFile {
 public:
  // Opens the file (throwing std::runtime_error naming it when it can't), then empties it on the
  // disk thread: dropping a large old log can take milliseconds.
  LogFile(std::filesystem::path path, std::size_t maxBytes);
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Called from one thread at a time (under the channel's lock), as are Take and Flush.
  void Append(LogLevel level, std::string_view prefix, DeferredFormat format,
              std::span<const std::byte> payload);
  // Takes a batch's lines, after those appended before, and gives it an empty buffer back.
  void Take(LogRecords& lines);
  // Returns when the file holds every line appended before.
  void Flush() { Handoff(true); }

 private:
  // Queues the filled buffer for the writer; with `wait`, returns only when the file holds
  // everything. Only a full queue makes the caller wait otherwise.
  void Handoff(bool wait);
  // Called with ioMutex_ held.
  void Queue(std::unique_lock<std::mutex>& lock, LogRecords& lines);

  // Laid-out text on its way to the disk; `rotate`: start a new file before writing it.
  struct Text {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    std::size_t capacity = 0;
    bool rotate = false;
  };

  // The layout thread's side.
  void LayOut();
  void AddLine(const LogRecords::Line& line);
  const char* Head(std::int64_t milliseconds, LogLevel level);
  void PassText(bool rotateNext);
  void TakeTextBuffer(std::size_t atLeast);

  // The disk thread's side.
  void WriteToDisk();
  void Rotate();

  std::filesystem::path path_;
  std::size_t maxBytes_;
  int fd_ = -1;  // the disk thread's, once it runs

  // The caller's side, under the channel's lock.
  LogRecords records_;

  std::mutex ioMutex_;
  std::condition_variable ioChanged_;
  std::deque<LogRecords> queue_;    // filled buffers, oldest first
  std::vector<LogRecords> spares_;  // buffers laid out, kept for their memory
  bool layingOut_ = false;          // while a buffer is laid out
  std::deque<Text> texts_;          // laid-out text, oldest first
  std::vector<Text> textSpares_;
  bool writing_ = true;  // until the file is emptied, then while a text is written
  bool stop_ = false;

  // The layout thread's own.
  Text text_;
  bool rotateNext_ = false;
  std::string message_;      // a deferred line's message, made here
  std::size_t written_ = 0;  // bytes in the current file
  char head_[32] = {};       // "2026-12-23 16:21:05.039 info    "
  std::int64_t headMilliseconds_ = -1;
  LogLevel headLevel_ = LogLevel::Info;

  std::thread layout_;
  std::thread disk_;
};

}  // namespace engine::detail
