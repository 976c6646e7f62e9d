#include "engine/log_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine::detail {

namespace {

// Text goes to the disk a MiB at a time; up to 16 MiB wait for it, enough to ride out a slow
// moment of the disk, such as replacing a large old file.
constexpr std::size_t WRITE_BYTES = 1024 * 1024;
constexpr std::size_t MAX_TEXTS = 16;
constexpr std::size_t HEAD_BYTES = 32;   // the time stamp and the level
constexpr std::size_t STAMP_BYTES = 24;  // "2026-12-23 16:21:05.039 "

const char* LevelText(LogLevel level) {
  switch (level) {
    case LogLevel::Error:
      return "error   ";
    case LogLevel::Warning:
      return "warning ";
    default:
      return "info    ";
  }
}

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
  disk_ = std::thread([this] { WriteToDisk(); });
}

LogFile::~LogFile() {
  Handoff(true);
  {
    std::lock_guard lock(ioMutex_);
    stop_ = true;
  }
  ioChanged_.notify_all();
  disk_.join();
  if (fd_ >= 0) ::close(fd_);
}

void LogFile::Append(LogLevel level, std::string_view prefix, DeferredFormat format,
                     std::span<const std::byte> payload) {
  AddLine(LogRecords::NowMilliseconds(), level, prefix, format, payload);
  if (level == LogLevel::Error) Handoff(true);
}

void LogFile::Take(LogRecords& lines) {
  lines.ForEach([this](const LogRecords::Line& line) {
    AddLine(line.milliseconds, line.level, line.prefix, line.format, line.payload);
  });
  lines.Clear();
}

void LogFile::Handoff(bool wait) {
  PassText(false);
  if (wait) {
    std::unique_lock lock(ioMutex_);
    ioChanged_.wait(lock, [this] { return texts_.empty() && !writing_; });
    // The disk thread is idle.
    CutOldLines();
  }
}

// What the old file held beyond the new lines goes. A device or a pipe is left as it is.
void LogFile::CutOldLines() {
  struct stat info {};
  if (fd_ >= 0 && fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) &&
      static_cast<std::uintmax_t>(info.st_size) > fileBytes_) {
    [[maybe_unused]] int cut = ::ftruncate(fd_, static_cast<off_t>(fileBytes_));
  }
}

void LogFile::AddLine(std::int64_t milliseconds, LogLevel level, std::string_view prefix,
                      DeferredFormat format, std::span<const std::byte> payload) {
  std::string_view message(reinterpret_cast<const char*>(payload.data()), payload.size());
  if (format != nullptr) {
    message_.clear();
    format(message_, payload);
    message = message_;
  }
  std::size_t lineBytes = HEAD_BYTES + prefix.size() + message.size() + 1;
  if (maxBytes_ != 0 && written_ + lineBytes > maxBytes_ && written_ > 0) {
    PassText(true);
    written_ = 0;
  }
  if (text_.size + lineBytes > text_.capacity) {
    PassText(false);
    TakeTextBuffer(lineBytes);
  }
  char* out = text_.bytes.get() + text_.size;
  std::memcpy(out, Head(milliseconds, level), HEAD_BYTES);
  out += HEAD_BYTES;
  if (!prefix.empty()) std::memcpy(out, prefix.data(), prefix.size());
  out += prefix.size();
  if (!message.empty()) std::memcpy(out, message.data(), message.size());
  out[message.size()] = '\n';
  text_.size += lineBytes;
  written_ += lineBytes;
}

// Hands the text laid out so far to the disk thread; with `rotateNext`, the text after it goes
// to a new file.
void LogFile::PassText(bool rotateNext) {
  if (text_.size > 0) {
    std::unique_lock lock(ioMutex_);
    ioChanged_.wait(lock, [this] { return texts_.size() < MAX_TEXTS; });
    text_.rotate = std::exchange(rotateNext_, false);
    texts_.push_back(std::move(text_));
    text_ = Text{};
    ioChanged_.notify_all();
  }
  rotateNext_ = rotateNext_ || rotateNext;
}

void LogFile::TakeTextBuffer(std::size_t atLeast) {
  std::size_t capacity = std::max(WRITE_BYTES, atLeast);
  {
    std::lock_guard lock(ioMutex_);
    if (!textSpares_.empty() && textSpares_.back().capacity >= capacity) {
      text_ = std::move(textSpares_.back());
      textSpares_.pop_back();
      return;
    }
  }
  text_ = Text{std::make_unique_for_overwrite<char[]>(capacity), 0, capacity, false};
}

// Consecutive lines mostly share the millisecond, and the date and the second change rarely.
const char* LogFile::Head(std::int64_t milliseconds, LogLevel level) {
  if (milliseconds == headMilliseconds_ && level == headLevel_) return head_;
  std::int64_t second = milliseconds / 1000;
  if (headMilliseconds_ < 0 || second != headMilliseconds_ / 1000) {
    auto t = static_cast<std::time_t>(second);
    std::tm local{};
    localtime_r(&t, &local);
    std::strftime(head_, sizeof head_, "%Y-%m-%d %H:%M:%S.", &local);
  }
  auto milli = static_cast<int>(milliseconds % 1000);
  head_[20] = static_cast<char>('0' + milli / 100);
  head_[21] = static_cast<char>('0' + milli / 10 % 10);
  head_[22] = static_cast<char>('0' + milli % 10);
  head_[23] = ' ';
  std::memcpy(head_ + STAMP_BYTES, LevelText(level), HEAD_BYTES - STAMP_BYTES);
  headMilliseconds_ = milliseconds;
  headLevel_ = level;
  return head_;
}

void LogFile::WriteToDisk() {
  std::unique_lock lock(ioMutex_);
  while (true) {
    ioChanged_.wait(lock, [this] { return !texts_.empty() || stop_; });
    if (texts_.empty()) return;
    Text text = std::move(texts_.front());
    texts_.pop_front();
    writing_ = true;
    lock.unlock();
    if (text.rotate) Rotate();
    if (fd_ >= 0) WriteAll(fd_, text.bytes.get(), text.size);
    fileBytes_ += text.size;
    text.size = 0;
    text.rotate = false;
    lock.lock();
    textSpares_.push_back(std::move(text));
    writing_ = false;
    ioChanged_.notify_all();
  }
}

// On the disk thread: replacing the old "<file>.1" can take a while on some disks.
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
