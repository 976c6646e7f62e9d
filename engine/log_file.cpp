#include "engine/log_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine::detail {

namespace {

// Text goes to the disk a MiB at a time; up to 16 MiB wait for it, enough to ride out a slow
// moment of the disk.
constexpr std::size_t MAX_TEXTS = 16;

int OpenForWriting(const std::filesystem::path& path, int flags) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0666);
}

void WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t done = ::write(fd, data, size);
    if (done < 0 && errno == EINTR) continue;
    // A failing disk loses lines rather than failing the caller.
    if (done <= 0) return;
    data += done;
    size -= static_cast<std::size_t>(done);
  }
}

}  // namespace

LogFile::LogFile(std::filesystem::path path, std::size_t maxBytes)
    : path_(std::move(path)), maxBytes_(maxBytes) {
  fd_ = OpenForWriting(path_, 0);
  if (fd_ < 0) {
    throw std::runtime_error("cannot open the log file " + path_.string() + ": " +
                             std::strerror(errno));
  }
}

LogFile::~LogFile() {
  Handoff(true);
  if (disk_.joinable()) {
    {
      std::lock_guard lock(ioMutex_);
      stop_ = true;
    }
    ioChanged_.notify_all();
    disk_.join();
  }
  if (fd_ >= 0) ::close(fd_);
}

void LogFile::Append(LogLevel level, std::string_view prefix, DeferredFormat format,
                     std::size_t mostBytes, std::span<const std::byte> payload) {
  own_.Add(level, prefix, format, mostBytes, payload);
  if (level == LogLevel::Error) {
    Handoff(true);
  } else if (own_.Bytes() >= LogLines::FULL_BYTES) {
    Pass(own_);
  }
}

void LogFile::Take(LogLines& lines) {
  // A batch that ends before it fills waits for the next Handoff, as lines appended one at a
  // time do.
  bool full = lines.Bytes() >= LogLines::FULL_BYTES;
  Pass(own_, full);
  Pass(lines, full);
}

void LogFile::Handoff(bool wait) {
  Pass(own_, !wait);
  if (wait) {
    // What is still queued is written here: waking the disk thread and waiting for it to get a
    // processor would take longer on a busy machine.
    std::unique_lock lock(ioMutex_);
    while (true) {
      ioChanged_.wait(lock, [this] { return !writing_; });
      if (texts_.empty()) break;
      WriteNext(lock);
    }
    CutOldLines();
  }
}

void LogFile::Pass(LogLines& lines, bool byDisk) {
  if (lines.Empty()) return;
  // Where the lines after the last split begin: a line that would take the file past its limit
  // starts a new file, unless it is the first of its file.
  std::size_t from = 0;
  if (maxBytes_ != 0 && written_ + lines.Bytes() <= maxBytes_) {
    // The file takes them all.
    written_ += lines.Bytes();
  } else if (maxBytes_ != 0) {
    const std::vector<LogLines::Line>& all = lines.Lines();
    for (std::size_t i = 0; i < all.size(); ++i) {
      std::size_t end = i + 1 < all.size() ? all[i + 1].start : lines.Bytes();
      std::size_t lineBytes = end - all[i].start;
      if (written_ + lineBytes > maxBytes_ && written_ > 0) {
        if (all[i].start > from) {
          Queue(std::string(lines.Text().substr(from, all[i].start - from)),
                std::exchange(rotateNext_, false), byDisk);
        }
        rotateNext_ = true;
        from = all[i].start;
        written_ = 0;
      }
      written_ += lineBytes;
    }
  }
  // The buffer itself goes to the disk when it goes whole; the lines get an empty one back.
  if (from == 0) {
    Queue(lines.TakeText(SpareBuffer()), std::exchange(rotateNext_, false), byDisk);
  } else {
    Queue(std::string(lines.Text().substr(from)), std::exchange(rotateNext_, false), byDisk);
  }
  lines.Clear();
}

void LogFile::Queue(std::string bytes, bool rotate, bool byDisk) {
  std::unique_lock lock(ioMutex_);
  // Texts left for a Handoff are few: past a handful the disk thread takes them too.
  if (texts_.size() >= MAX_TEXTS / 2) byDisk = true;
  if (byDisk) StartDiskThread();
  if (!disk_.joinable()) {
    // No disk thread (yet): the text waits for the Handoff that writes it, or, when it was meant
    // for the disk thread and none is to be had, is written now.
    texts_.push_back(Text{std::move(bytes), rotate});
    while (byDisk && !texts_.empty()) {
      ioChanged_.wait(lock, [this] { return !writing_; });
      if (!texts_.empty()) WriteNext(lock);
    }
    return;
  }
  ioChanged_.wait(lock, [this] { return texts_.size() < MAX_TEXTS; });
  texts_.push_back(Text{std::move(bytes), rotate});
  ioChanged_.notify_all();
}

// A run that logs less than a buffer's worth never starts it. Called with the lock held: the
// thread waits for it before it looks at the queue.
void LogFile::StartDiskThread() {
  if (disk_.joinable() || noDiskThread_) return;
  try {
    disk_ = std::thread([this] { WriteToDisk(); });
  } catch (const std::system_error&) {
    noDiskThread_ = true;
  }
}

std::string LogFile::SpareBuffer() {
  {
    std::lock_guard lock(ioMutex_);
    if (!spares_.empty()) {
      std::string spare = std::move(spares_.back());
      spares_.pop_back();
      return spare;
    }
  }
  std::string fresh;
  fresh.reserve(LogLines::CAPACITY);
  return fresh;
}

// What the old file held beyond the new lines goes. A device or a pipe is left as it is.
void LogFile::CutOldLines() {
  struct stat info {};
  if (fd_ >= 0 && fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) &&
      static_cast<std::uintmax_t>(info.st_size) > fileBytes_) {
    [[maybe_unused]] int cut = ::ftruncate(fd_, static_cast<off_t>(fileBytes_));
  }
}

void LogFile::WriteToDisk() {
  std::unique_lock lock(ioMutex_);
  while (true) {
    ioChanged_.wait(lock, [this] { return (!texts_.empty() && !writing_) || stop_; });
    if (texts_.empty()) return;
    WriteNext(lock);
  }
}

void LogFile::WriteNext(std::unique_lock<std::mutex>& lock) {
  Text text = std::move(texts_.front());
  texts_.pop_front();
  writing_ = true;
  lock.unlock();
  if (text.rotate) Rotate();
  if (fd_ >= 0) WriteAll(fd_, text.bytes.data(), text.bytes.size());
  fileBytes_ += text.bytes.size();
  lock.lock();
  spares_.push_back(std::move(text.bytes));
  writing_ = false;
  ioChanged_.notify_all();
}

// Off the logging thread while it logs: replacing the old "<file>.1" can take a while on some
// disks.
void LogFile::Rotate() {
  CutOldLines();
  if (fd_ >= 0) ::close(fd_);
  std::filesystem::path previous = path_;
  previous += ".1";
  std::error_code ignored;
  std::filesystem::rename(path_, previous, ignored);
  // The disk went away under us when this fails: lines are dropped rather than failing the caller.
  fd_ = OpenForWriting(path_, O_TRUNC);
  fileBytes_ = 0;
}

}  // namespace engine::detail
