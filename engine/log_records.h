#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>
#include <span>
#include <string_view>

#include "engine/log.h"

namespace engine::detail {

// Lines as a logging thread records them, one after another in one buffer: the time, the level,
// the prefix and the message, or for a deferred line the values and the maker of its message.
// Making the text is left to whoever reads them (the file's writer thread).
class LogRecords {
 public:
  struct Line {
    std::int64_t milliseconds;  // wall clock, since the epoch
    LogLevel level;
    std::string_view prefix;
    DeferredFormat format;  // null: the payload is the message text
    std::span<const std::byte> payload;
  };

  LogRecords() = default;
  explicit LogRecords(std::size_t capacity)
      : bytes_(std::make_unique_for_overwrite<char[]>(capacity)), capacity_(capacity) {}

  // The room a line takes; a buffer of at least this capacity holds it.
  static std::size_t BytesFor(std::string_view prefix, std::span<const std::byte> payload) {
    return sizeof(Header) + Padded(prefix.size()) + Padded(payload.size());
  }

  // Records the line stamped with the current time; false, recording nothing, when it doesn't
  // fit.
  bool TryAppend(LogLevel level, std::string_view prefix, DeferredFormat format,
                 std::span<const std::byte> payload) {
    std::size_t bytes = BytesFor(prefix, payload);
    if (size_ + bytes > capacity_) return false;
    char* out = bytes_.get() + size_;
    Header header{NowMilliseconds(), format, static_cast<std::uint32_t>(prefix.size()),
                  static_cast<std::uint32_t>(payload.size()), static_cast<std::uint32_t>(level)};
    std::memcpy(out, &header, sizeof header);
    out += sizeof header;
    if (!prefix.empty()) std::memcpy(out, prefix.data(), prefix.size());
    out += Padded(prefix.size());
    // The payload starts 8-aligned, so a deferred line's values are read in place.
    if (!payload.empty()) std::memcpy(out, payload.data(), payload.size());
    size_ += bytes;
    return true;
  }

  // The time lines are stamped with. The coarse clock (a few milliseconds of resolution) costs a
  // fraction of the precise one.
  static std::int64_t NowMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
  }

  template <typename Visit>
  void ForEach(Visit&& visit) const {
    const char* next = bytes_.get();
    const char* end = next + size_;
    while (next < end) {
      Header header;
      std::memcpy(&header, next, sizeof header);
      next += sizeof header;
      std::string_view prefix(next, header.prefixBytes);
      next += Padded(header.prefixBytes);
      auto payload = std::as_bytes(std::span(next, header.payloadBytes));
      next += Padded(header.payloadBytes);
      visit(Line{header.milliseconds, static_cast<LogLevel>(header.level), prefix, header.format,
                 payload});
    }
  }

  bool Empty() const { return size_ == 0; }
  std::size_t Capacity() const { return capacity_; }
  void Clear() { size_ = 0; }

 private:
  struct Header {
    std::int64_t milliseconds;
    DeferredFormat format;
    std::uint32_t prefixBytes;
    std::uint32_t payloadBytes;
    std::uint32_t level;
    std::uint32_t unused = 0;
  };
  static_assert(sizeof(Header) % 8 == 0);

  static constexpr std::size_t Padded(std::size_t bytes) { return (bytes + 7) & ~std::size_t{7}; }

  // new[] aligns the buffer for any value a deferred line may carry.
  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace engine::detail
