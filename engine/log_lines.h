#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log.h"

namespace engine::detail {

// The time stamp and the level that start a line of a log file: "2026-12-23 16:21:05.039 info    ".
class LineHead {
 public:
  static constexpr std::size_t BYTES = 32;

  // The time lines are stamped with. The coarse clock (a few milliseconds of resolution) costs a
  // fraction of the precise one.
  static std::int64_t NowMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
  }

  // Consecutive lines mostly share the millisecond, and the date and the second change rarely.
  const char* For(std::int64_t milliseconds, LogLevel level) {
    if (milliseconds == milliseconds_ && level == level_) return head_;
    std::int64_t second = milliseconds / 1000;
    if (milliseconds_ < 0 || second != milliseconds_ / 1000) {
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
    std::memcpy(head_ + STAMP_BYTES, LevelText(level), BYTES - STAMP_BYTES);
    milliseconds_ = milliseconds;
    level_ = level;
    return head_;
  }

 private:
  static constexpr std::size_t STAMP_BYTES = 24;  // "2026-12-23 16:21:05.039 "

  static const char* LevelText(LogLevel level) {
    switch (level) {
      case LogLevel::Error:
        return "error   ";
      case LogLevel::Warning:
        return "warning ";
      default:
        return "info    ";
    }
  }

  char head_[BYTES] = {};
  std::int64_t milliseconds_ = -1;
  LogLevel level_ = LogLevel::Info;
};

// Lines laid out as a log file holds them, one after another in one buffer, with where each
// starts and its level: a file can end between two of them, and a capture or the console can
// take each line's message back. Each line is written straight into the buffer, which is kept
// larger than what it holds.
class LogLines {
 public:
  // Lines are handed on once they fill a MiB; the room beyond it takes the line that crosses it,
  // so that a buffer never grows (and is never copied) on the way.
  static constexpr std::size_t FULL_BYTES = std::size_t{1} << 20;
  static constexpr std::size_t CAPACITY = FULL_BYTES + (std::size_t{64} << 10);

  struct Line {
    std::size_t start;
    LogLevel level;
  };

  // With memory for `bytes` from the start, taken as the lines reach it.
  explicit LogLines(std::size_t bytes = 0) { text_.reserve(bytes); }

  // The prefix, then the message: made by `format` from the payload, or the payload itself when
  // `format` is null. Returns the end; `out` has room for the prefix and the message's most.
  static char* Compose(char* out, std::string_view prefix, DeferredFormat format,
                       std::span<const std::byte> payload) {
    if (!prefix.empty()) {
      std::memcpy(out, prefix.data(), prefix.size());
      out += prefix.size();
    }
    if (format != nullptr) return format(out, payload);
    if (!payload.empty()) std::memcpy(out, payload.data(), payload.size());
    return out + payload.size();
  }

  // Stamped with the current time. `mostBytes` bounds the message (the payload's size when
  // `format` is null).
  void Add(LogLevel level, std::string_view prefix, DeferredFormat format, std::size_t mostBytes,
           std::span<const std::byte> payload) {
    std::size_t most = LineHead::BYTES + prefix.size() + mostBytes + 1;
    if (text_.size() - used_ < most) Grow(most);
    lines_.push_back({used_, level});
    char* out = text_.data() + used_;
    std::memcpy(out, head_.For(LineHead::NowMilliseconds(), level), LineHead::BYTES);
    out = Compose(out + LineHead::BYTES, prefix, format, payload);
    *out++ = '\n';
    used_ = static_cast<std::size_t>(out - text_.data());
  }

  // The line's prefix and message, without its head and its end.
  std::string_view Message(std::size_t line) const {
    std::size_t begin = lines_[line].start + LineHead::BYTES;
    std::size_t end = line + 1 < lines_.size() ? lines_[line + 1].start : used_;
    return Text().substr(begin, end - 1 - begin);
  }

  std::string_view Text() const { return std::string_view(text_.data(), used_); }
  // The lines' text, exactly; `storage` becomes the buffer of the lines to come, which start
  // empty.
  std::string TakeText(std::string storage) {
    std::swap(text_, storage);
    storage.resize(used_);
    Clear();
    return storage;
  }
  const std::vector<Line>& Lines() const { return lines_; }
  std::size_t Bytes() const { return used_; }
  bool Empty() const { return lines_.empty(); }
  // Keeps the memory for the next lines.
  void Clear() {
    used_ = 0;
    lines_.clear();
  }

 private:
  // Within the memory the buffer has first, up to a full buffer's, so that it is not moved; then
  // twice as large for a line larger than the room left.
  void Grow(std::size_t most) {
    constexpr std::size_t STEP = std::size_t{64} << 10;
    std::size_t memory = std::max(text_.capacity(), CAPACITY);
    std::size_t next = std::min(memory, std::max(2 * text_.size(), STEP));
    text_.resize(std::max(used_ + most, next));
  }

  std::string text_;  // its size is the room; the lines take the first used_ bytes
  std::size_t used_ = 0;
  std::vector<Line> lines_;
  LineHead head_;
};

}  // namespace engine::detail
