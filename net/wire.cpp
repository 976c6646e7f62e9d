/*
 * Encodes and decodes the primitive values that messages are built from. Numbers, counts and text
 * lengths all pass through one varint routine on each side, and the reader adds a range check on
 * top. Reading moves a position forward through a borrowed buffer, and the first error recorded
 * makes the later reads return false without consuming anything.
 */
#include "net/wire.h"

#include <string>

#include "base/utf8.h"

namespace net {

// Seven bits a byte, lowest first, with the top bit set on all but the last. 300 becomes AC 02:
// its low seven bits 2C with the flag, then 300 >> 7 = 2. Zero still takes one byte.
void Writer::Unsigned(std::uint64_t value) {
  while (value >= 0x80) {
    bytes_.push_back(static_cast<std::uint8_t>(value | 0x80));
    value >>= 7;
  }
  bytes_.push_back(static_cast<std::uint8_t>(value));
}

void Writer::Signed(std::int64_t value) {
  const auto bits = static_cast<std::uint64_t>(value);
  // Zigzag keeps small negatives short by putting the sign in the lowest bit: 1 becomes 2, -1
  // becomes 1 and -3 becomes 5.
  Unsigned((bits << 1) ^ (value < 0 ? ~std::uint64_t{0} : 0));
}

void Writer::Bytes(std::string_view text) {
  // The length counts bytes, not characters: "é" is written as 02 C3 A9. UTF-8 is checked by the
  // reader, not here.
  Unsigned(text.size());
  bytes_.insert(bytes_.end(), text.begin(), text.end());
}

void Reader::Fail(std::string reason) {
  // Later failures keep the first reason, which is the one nearest the cause.
  if (error_.empty()) error_ = std::move(reason);
}

bool Reader::ReadVarint(std::uint64_t& value, const char* field) {
  value = 0;
  // Ten bytes carry 64 bits; a longer run of continuation bits is malformed, not a big number.
  for (int shift = 0; shift < 64; shift += 7) {
    if (position_ >= size_) {
      Fail(std::string("truncated at ") + field);
      return false;
    }
    const std::uint8_t byte = data_[position_++];
    value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return true;
  }
  Fail(std::string("overlong number at ") + field);
  return false;
}

bool Reader::Unsigned(std::uint64_t& value, std::uint64_t max, const char* field) {
  if (Failed() || !ReadVarint(value, field)) return false;
  if (value > max) {
    Fail(std::string(field) + " " + std::to_string(value) + " over " + std::to_string(max));
    return false;
  }
  return true;
}

bool Reader::Signed(std::int64_t& value, std::int64_t min, std::int64_t max, const char* field) {
  std::uint64_t raw = 0;
  if (Failed() || !ReadVarint(raw, field)) return false;
  // Undoes the zigzag: raw 5 gives 2, and its low bit is set, so 2 ^ -1 = -3.
  value = static_cast<std::int64_t>(raw >> 1) ^ -static_cast<std::int64_t>(raw & 1);
  if (value < min || value > max) {
    Fail(std::string(field) + " " + std::to_string(value) + " outside " + std::to_string(min) +
         ".." + std::to_string(max));
    return false;
  }
  return true;
}

bool Reader::Bool(bool& value, const char* field) {
  std::uint64_t raw = 0;
  // With a maximum of 1, any other number is an error and is not taken as true.
  if (!Unsigned(raw, 1, field)) return false;
  value = raw == 1;
  return true;
}

bool Reader::Text(std::string& value, std::size_t maxBytes, std::size_t maxCodePoints,
                  const char* field) {
  std::string_view view;
  if (!Text(view, maxBytes, maxCodePoints, field)) return false;
  value.assign(view);
  return true;
}

bool Reader::Text(std::string_view& value, std::size_t maxBytes, std::size_t maxCodePoints,
                  const char* field) {
  std::uint64_t length = 0;
  if (!Unsigned(length, maxBytes, field)) return false;
  // Has to precede building the view, which would otherwise reach past the end of the buffer.
  if (length > Remaining()) {
    Fail(std::string("truncated text at ") + field);
    return false;
  }
  std::string_view bytes(reinterpret_cast<const char*>(data_ + position_), length);
  if (!base::IsValidUtf8(bytes)) {
    Fail(std::string("invalid UTF-8 in ") + field);
    return false;
  }
  if (base::CountCodePoints(bytes) > maxCodePoints) {
    Fail(std::string(field) + " over " + std::to_string(maxCodePoints) + " characters");
    return false;
  }
  // Set only after every check, so a failed read leaves the caller's view as it was. The view
  // points into the reader's buffer and is valid only while that buffer is.
  value = bytes;
  position_ += length;
  return true;
}

bool Reader::Count(std::size_t& count, std::size_t maxCount, const char* field) {
  std::uint64_t raw = 0;
  if (!Unsigned(raw, maxCount, field)) return false;
  count = static_cast<std::size_t>(raw);
  return true;
}

}  // namespace net
