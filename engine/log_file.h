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
#include "engine/log_lines.h"

namespace engine::detail {

// The log's file destination. The logging thread makes each line's text and lays it out in a large
// buffer (a batch's lines come laid out already); a disk thread of its own, started with the first
// full buffer, writes each full buffer, about once a MiB. So a thread logging in a hot loop pays
// for its text, never for the disk, and hands work to another thread only once a MiB. An error
// line, Flush and the end write what is left themselves and return when everything before them
// is written. With a size limit, a full file moves to "<file>.1"
// and a new one starts, at the same line as if each line were written at once.
class LogFile {
 public:
  // Opens the file, throwing std::runtime_error naming it when it can't. The new lines are
  // written over the old ones, and what is left of those is cut off on Flush and at the end:
  // dropping a large old log and filling new pages costs more than the run that writes it.
  // Until then (or after a crash) the previous run's lines follow the new ones.
  LogFile(std::filesystem::path path, std::size_t maxBytes);
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Called from one thread at a time (under the channel's lock), as are Take and Flush.
  void Append(LogLevel level, std::string_view prefix, DeferredFormat format, std::size_t mostBytes,
              std::span<const std::byte> payload);
  // Takes a batch's lines, after those appended before, and leaves it empty.
  void Take(LogLines& lines);
  // Returns when the file holds every line appended before.
  void Flush() { Handoff(true); }

 private:
  // Laid-out text on its way to the disk; `rotate`: start a new file before writing it.
  struct Text {
    std::string bytes;
    bool rotate = false;
  };

  // Passes the lines appended so far to the disk thread; with `wait`, returns only when the file
  // holds everything. Only a full queue makes the caller wait otherwise.
  void Handoff(bool wait);
  // Queues the lines for the disk, split where the file fills up, and leaves them empty.
  // `byDisk`: for the disk thread to write (started if need be); else for the Handoff that
  // follows.
  void Pass(LogLines& lines, bool byDisk = true);
  void Queue(std::string bytes, bool rotate, bool byDisk);
  void StartDiskThread();
  std::string SpareBuffer();

  // Called by the writer of the moment (the disk thread, or a caller waiting in Handoff), or
  // while there is none.
  void CutOldLines();

  // The disk thread's side.
  void WriteToDisk();
  // Writes the oldest queued text; called with the lock held and `writing_` false, by one thread
  // at a time, which the lock and `writing_` make sure of.
  void WriteNext(std::unique_lock<std::mutex>& lock);
  void Rotate();

  std::filesystem::path path_;
  std::size_t maxBytes_;
  int fd_ = -1;                   // the writer's of the moment
  std::uintmax_t fileBytes_ = 0;  // written to the current file, by the writer

  // The caller's side, under the channel's lock.
  LogLines own_;  // lines appended one at a time
  bool rotateNext_ = false;
  std::size_t written_ = 0;  // bytes laid out for the current file

  std::mutex ioMutex_;
  std::condition_variable ioChanged_;
  std::deque<Text> texts_;  // laid-out text, oldest first
  std::vector<std::string> spares_;
  bool writing_ = false;  // while a text is written, by whichever thread
  bool stop_ = false;

  std::thread disk_;           // started with the first full buffer
  bool noDiskThread_ = false;  // none to be had: the caller writes
};

}  // namespace engine::detail
