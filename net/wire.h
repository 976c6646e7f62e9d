#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace net {

// The byte level of the protocol: unsigned integers as LEB128 varints, signed ones zigzagged,
// texts as a varint length and UTF-8 bytes, lists as a varint count and their elements. The
// message schemas (protocol.h) walk their fields with a Writer to encode and a Reader to decode,
// so every field's range is stated once and checked on the way in.
class Writer {
 public:
  Writer() = default;
  // Writes into `storage`, emptied first: its capacity is kept, so a reused buffer allocates once.
  explicit Writer(std::vector<std::uint8_t> storage) : bytes_(std::move(storage)) {
    bytes_.clear();
  }
  void Unsigned(std::uint64_t value);
  void Signed(std::int64_t value);
  void Bool(bool value) { bytes_.push_back(value ? 1 : 0); }
  void Bytes(std::string_view text);

  const std::vector<std::uint8_t>& Data() const { return bytes_; }
  std::vector<std::uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Reads from a buffer it does not own. The first failure is kept (with a reason for the log) and
// every later read fails too, so a schema can read all its fields and check once at the end.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool Unsigned(std::uint64_t& value, std::uint64_t max, const char* field);
  bool Signed(std::int64_t& value, std::int64_t min, std::int64_t max, const char* field);
  bool Bool(bool& value, const char* field);
  // A UTF-8 text of at most `maxBytes` bytes and `maxCodePoints` code points.
  bool Text(std::string& value, std::size_t maxBytes, std::size_t maxCodePoints, const char* field);
  // The same text as a view into the buffer, copied nowhere.
  bool Text(std::string_view& value, std::size_t maxBytes, std::size_t maxCodePoints,
            const char* field);
  // A list count of at most `maxCount`.
  bool Count(std::size_t& count, std::size_t maxCount, const char* field);

  bool Failed() const { return !error_.empty(); }
  const std::string& Error() const { return error_; }
  std::size_t Remaining() const { return size_ - position_; }
  void Fail(std::string reason);

 private:
  bool ReadVarint(std::uint64_t& value, const char* field);

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
  std::string error_;
};

}  // namespace net
