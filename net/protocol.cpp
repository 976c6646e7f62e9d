/*
 * Turns messages into packets and back: a type number, then the fields. Each message lists its
 * fields once in Fields(), which runs against either Encoder or Decoder, so both directions follow
 * the same order. Decoding first checks size, type and direction, then reads the fields within
 * their limits, and finally rejects leftover bytes. Errors collect in the reader and come out as
 * text rather than exceptions.
 */
#include "net/protocol.h"

#include <string>
#include <type_traits>
#include <utility>

#include "net/wire.h"

namespace net {

namespace {

// Writes each field; the ranges are the decoder's business, a sender keeps to them itself.
class Encoder {
 public:
  // Takes the same arguments as the Decoder's version, so one Fields() compiles against both; the
  // limits go unused here.
  template <class T>
  void Int(T& value, std::int64_t, std::int64_t, const char*) {
    if constexpr (std::is_signed_v<T>) {
      writer.Signed(value);
    } else {
      writer.Unsigned(value);
    }
  }
  template <class E>
  void Enum(E& value, E, const char*) {
    writer.Unsigned(static_cast<std::uint64_t>(value));
  }
  void Flag(bool& value, const char*) { writer.Bool(value); }
  template <class T>
  void Text(T& value, std::size_t, std::size_t, const char*) {
    writer.Bytes(value);
  }
  void IntList(std::vector<std::int32_t>& values, std::size_t, std::int64_t, std::int64_t,
               const char*) {
    writer.Unsigned(values.size());
    for (std::int32_t v : values) writer.Signed(v);
  }
  template <class T>
  void List(std::vector<T>& items, std::size_t, const char*) {
    writer.Unsigned(items.size());
    for (T& item : items) item.Fields(*this);
  }

  Writer writer;
};

// The reading twin of Encoder. Its methods return nothing, so a failure is kept in the reader and
// must be checked after Fields() returns.
class Decoder {
 public:
  Decoder(const std::uint8_t* data, std::size_t size) : reader(data, size) {}

  template <class T>
  void Int(T& value, std::int64_t min, std::int64_t max, const char* field) {
    std::int64_t read = 0;
    if constexpr (std::is_signed_v<T>) {
      if (!reader.Signed(read, min, max, field)) return;
    } else {
      std::uint64_t raw = 0;
      if (!reader.Unsigned(raw, static_cast<std::uint64_t>(max), field)) return;
      // The reader was given only the upper limit, so the lower one is tested here. With a range
      // of 1 to 10, a raw 0 fails as "0 under 1" and value keeps its old content.
      if (raw < static_cast<std::uint64_t>(min)) {
        reader.Fail(std::string(field) + " " + std::to_string(raw) + " under " +
                    std::to_string(min));
        return;
      }
      read = static_cast<std::int64_t>(raw);
    }
    value = static_cast<T>(read);
  }
  template <class E>
  void Enum(E& value, E last, const char* field) {
    std::uint64_t raw = 0;
    if (reader.Unsigned(raw, static_cast<std::uint64_t>(last), field)) value = static_cast<E>(raw);
  }
  void Flag(bool& value, const char* field) { reader.Bool(value, field); }
  template <class T>
  void Text(T& value, std::size_t maxBytes, std::size_t maxChars, const char* field) {
    reader.Text(value, maxBytes, maxChars, field);
  }
  void IntList(std::vector<std::int32_t>& values, std::size_t maxCount, std::int64_t min,
               std::int64_t max, const char* field) {
    std::size_t count = 0;
    if (!reader.Count(count, maxCount, field)) return;
    values.assign(count, 0);
    for (std::int32_t& v : values) Int(v, min, max, field);
  }
  template <class T>
  void List(std::vector<T>& items, std::size_t maxCount, const char* field) {
    std::size_t count = 0;
    if (!reader.Count(count, maxCount, field)) return;
    // Each element takes at least one byte, so a count beyond the rest is a lie, not a list.
    if (count > reader.Remaining()) {
      reader.Fail(std::string("truncated list ") + field);
      return;
    }
    // Memory is taken only after both checks: a claimed 500 items with 20 bytes remaining fails
    // without allocating.
    items.resize(count);
    for (T& item : items) {
      if (reader.Failed()) return;
      item.Fields(*this);
    }
  }

  Reader reader;
};

// Turns the runtime index into a compile-time type by stepping through the variant's alternatives.
// Index 2 passes I = 0 and I = 1, then decodes the third alternative. out is set only when all its
// fields were read without failure.
template <std::size_t I = 0>
bool DecodeAs(std::size_t index, Decoder& decoder, std::optional<Message>& out) {
  if constexpr (I < std::variant_size_v<Message>) {
    if (index != I) return DecodeAs<I + 1>(index, decoder, out);
    std::variant_alternative_t<I, Message> message;
    static_assert(static_cast<std::size_t>(decltype(message)::TYPE) == I + 1,
                  "Message lists the types in MessageType order");
    message.Fields(decoder);
    if (decoder.reader.Failed()) return false;
    out = std::move(message);
    return true;
  } else {
    return false;
  }
}

// The TO_CLIENT at the end only satisfies the compiler: CheckPacket rejects out-of-range types
// before asking.
template <std::size_t I = 0>
Direction DirectionOf(std::size_t index) {
  if constexpr (I < std::variant_size_v<Message>) {
    if (index == I) return std::variant_alternative_t<I, Message>::DIRECTION;
    return DirectionOf<I + 1>(index);
  } else {
    return Direction::TO_CLIENT;
  }
}

// What is wrong with the packet before its fields are read; empty when nothing is.
std::string CheckPacket(const std::uint8_t* data, std::size_t size, Direction direction) {
  if (size == 0) return "empty packet";
  if (size > MAX_PACKET_BYTES) {
    return "packet of " + std::to_string(size) + " bytes over " + std::to_string(MAX_PACKET_BYTES);
  }
  // The type is taken from the first byte alone and the fields are read from data + 1, so type
  // numbers must keep encoding to a single byte.
  const std::size_t type = data[0];
  if (type == 0 || type > std::variant_size_v<Message>) {
    return "unknown message type " + std::to_string(type);
  }
  if (DirectionOf(type - 1) != direction) {
    return "message type " + std::to_string(type) + " sent the wrong way";
  }
  return {};
}

std::string Trailing(const Decoder& decoder) {
  return std::to_string(decoder.reader.Remaining()) + " trailing bytes";
}

}  // namespace

std::vector<std::uint8_t> Encode(const Message& message) {
  Encoder encoder;
  // Types on the wire start at 1, leaving 0 invalid: the first alternative, index 0, is sent as 1.
  // Reordering Message would therefore change the protocol.
  encoder.writer.Unsigned(message.index() + 1);
  // Fields() walks mutable references so that one schema serves both ways; the encoder only
  // reads through them.
  std::visit([&](const auto& m) { const_cast<std::decay_t<decltype(m)>&>(m).Fields(encoder); },
             message);
  return encoder.writer.Take();
}

// On return either message is set or error is non-empty. The size check inside CheckPacket must
// come first, since data[0] and size - 1 rely on at least one byte.
DecodeResult Decode(const std::uint8_t* data, std::size_t size, Direction direction) {
  DecodeResult result;
  result.error = CheckPacket(data, size, direction);
  if (!result.error.empty()) return result;
  Decoder decoder(data + 1, size - 1);
  if (!DecodeAs(data[0] - 1, decoder, result.message)) {
    result.error = decoder.reader.Error();
    return result;
  }
  if (decoder.reader.Remaining() != 0) {
    // The fields decoded well, but the packet as a whole is refused, so the finished message is
    // withdrawn.
    result.message.reset();
    result.error = Trailing(decoder);
  }
  return result;
}

// Reads a call straight into the caller's view without building a Message, under the same packet
// checks as Decode. When it returns false, out may be partly filled and must not be used.
bool DecodeRpc(const std::uint8_t* data, std::size_t size, RpcView& out, std::string& error) {
  error = CheckPacket(data, size, Direction::TO_SERVER);
  if (error.empty() && data[0] != static_cast<std::uint8_t>(MessageType::RPC)) {
    error = "not a remote call";
  }
  if (!error.empty()) return false;
  Decoder decoder(data + 1, size - 1);
  out.Fields(decoder);
  if (decoder.reader.Failed()) {
    error = decoder.reader.Error();
  } else if (decoder.reader.Remaining() != 0) {
    error = Trailing(decoder);
  }
  return error.empty();
}

// The caller's buffer is moved into the writer and handed back filled, so out is the same vector
// object before and after. The type number is written by hand because no variant index is at hand
// here.
void EncodeInto(const RpcDeliveredView& message, std::vector<std::uint8_t>& out) {
  Encoder encoder{Writer(std::move(out))};
  encoder.writer.Unsigned(static_cast<std::uint64_t>(MessageType::RPC_DELIVERED));
  const_cast<RpcDeliveredView&>(message).Fields(encoder);
  out = encoder.writer.Take();
}

const char* MessageName(const Message& message) {
  return std::visit([](const auto& m) { return std::decay_t<decltype(m)>::NAME; }, message);
}

}  // namespace net
