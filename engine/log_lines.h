#pragma once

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
// take each line's message back.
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

  // Stamped with the current time. `format` null: the payload is the message text.
  void Add(LogLevel level, std::string_view prefix, DeferredFormat format,
           std::span<const std::byte> payload) {
    lines_.push_back({text_.size(), level});
    text_.append(head_.For(LineHead::NowMilliseconds(), level), LineHead::BYTES);
    text_.append(prefix);
    if (format != nullptr) {
      format(text_, payload);
    } else {
      text_.append(reinterpret_cast<const char*>(payload.data()), payload.size());
    }
    text_.push_back('\n');
  }

  // The line's prefix and message, without its head and its end.
  std::string_view Message(std::size_t line) const {
    std::size_t begin = lines_[line].start + LineHead::BYTES;
    std::size_t end = line + 1 < lines_.size() ? lines_[line + 1].start : text_.size();
    return std::string_view(text_).substr(begin, end - 1 - begin);
  }

  const std::string& Text() const { return text_; }
  std::string& Text() { return text_; }
  const std::vector<Line>& Lines() const { return lines_; }
  std::size_t Bytes() const { return text_.size(); }
  bool Empty() const { return lines_.empty(); }
  // Keeps the memory for the next lines.
  void Clear() {
    text_.clear();
    lines_.clear();
  }

 private:
  std::string text_;
  std::vector<Line> lines_;
  LineHead head_;
};

}  // namespace engine::detail
