/*
 * Fixes the wire format from both sides: what Encode writes must come back whole from Decode, and
 * bytes that are cut, too long, out of range or sent in the wrong direction must be refused with a
 * reason. Decode is told which way a packet travels, because that decides which types it accepts.
 * Most bad field values are made by encoding a message that holds them, while broken framing is
 * written out as bytes. The relay's separate reader and writer for calls are held to the same
 * results as the general ones.
 */
#include "net/protocol.h"

#include <string>

#include <gtest/gtest.h>

using net::Direction;

namespace {

// Repeating a sequence of several bytes lets a test reach the character limit and the byte limit
// separately: 128 copies of a four-byte sequence are 128 characters and 512 bytes.
std::string Utf8Repeat(const char* sequence, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += sequence;
  return text;
}

net::DecodeResult DecodeBytes(const std::vector<std::uint8_t>& bytes, Direction direction) {
  return net::Decode(bytes.data(), bytes.size(), direction);
}

// The direction is a constant of the message type held in the variant, so the packet is decoded
// the way it is meant to travel and is not refused for its direction.
net::DecodeResult RoundTrip(const net::Message& message) {
  const auto direction = std::visit([](const auto& m) { return m.DIRECTION; }, message);
  return DecodeBytes(net::Encode(message), direction);
}

// One of every message, with fields at their limits where it matters.
std::vector<net::Message> EveryMessage() {
  // The highest object number and the longest name the protocol takes; one more of either is
  // refused.
  net::ObjectInfo object{net::MAX_NETWORK_ID,
                         std::string(net::NAME_MAX_BYTES, 'T'),
                         7,
                         {{"ToClient", 1, 2}, {"ToHost", 2, 1}},
                         {{"Owner", "_Text"}}};
  // The lowest 32-bit integer, written as a subtraction because 2147483648 does not fit an int
  // before the minus sign applies. The room is a text, so its leading zeros must survive.
  net::StartGame start{"", "lobby", 16, {{{"Level", -2147483647 - 1}}, {{"Room", "00042"}}}};
  return {
      net::Hello{},
      net::Welcome{},
      net::Refused{net::ShutdownReason::SERVER_FULL, "full"},
      start,
      net::StartResult{
          true, net::ShutdownReason::OK, "abc", "9f3c01d2a4b5e6f7-42", 2, 1, {1, 2}, false, true},
      net::PlayerJoined{2},
      net::PlayerLeft{2147483647},
      net::SetSessionFlags{false, false},
      net::SessionFlags{false, true},
      net::Spawn{object},
      net::Spawned{object, 1},
      net::Despawn{1},
      net::Despawned{1},
      net::Rpc{3, 15, std::string(net::RPC_TEXT_MAX_BYTES, 'x')},
      net::RpcDelivered{3, 0, 1, "REFRESHSCORE:3;120"},
      net::SetText{3, 0, Utf8Repeat("\xF0\x9F\x99\x82", 128)},
      net::TextChanged{3, 15, ""},
      net::Shutdown{net::ShutdownReason::HOST_LEFT},
      net::QueryWaiting{"", {{{"Level", 2}}, {}}},
      net::WaitingCount{4294967295u},
      net::Notice{net::NoticeCode::INVALID_TEXT, "too long"},
      net::StartGame{"room", "", 2, {}, std::string(net::TICKET_MAX_BYTES, 't')},
      net::Redirect{std::string(net::NAME_MAX_BYTES, 'h'), 65535, "17.0123456789abcdef"},
      net::Move{65535, std::string(net::TICKET_MAX_BYTES, 'm')},
      net::Move{1, ""},
  };
}

}  // namespace

TEST(Protocol, EveryMessageSurvivesARoundTrip) {
  for (const net::Message& message : EveryMessage()) {
    SCOPED_TRACE(net::MessageName(message));
    const auto decoded = RoundTrip(message);
    // An ASSERT, because the next line reads the decoded message.
    ASSERT_TRUE(decoded.message) << decoded.error;
    // Compares the bytes of a second encoding, so message types need no equality operator; a value
    // changed in decoding shows up as different bytes.
    EXPECT_EQ(net::Encode(*decoded.message), net::Encode(message));
  }
}

TEST(Protocol, TheRelaysInPlaceCallReadsAndWritesAsTheMessagesDo) {
  // Every prefix of a full call, and broken ones: the same verdict and reason as Decode's.
  const std::vector<std::uint8_t> full =
      net::Encode(net::Rpc{3, 15, std::string(net::RPC_TEXT_MAX_BYTES, 'x')});
  std::vector<std::vector<std::uint8_t>> packets;
  // n runs up to and including the full size, so the set holds the empty packet, each cut and the
  // one whole call that must be accepted.
  for (std::size_t n = 0; n <= full.size(); ++n)
    packets.emplace_back(full.begin(), full.begin() + n);
  // Each packet from here on breaks one rule: invalid UTF-8, a text one byte over 504, a message
  // for the other direction, and a spare byte after a complete call.
  packets.push_back(net::Encode(net::Rpc{1, 0, "\xC0\xAF"}));
  packets.push_back(net::Encode(net::Rpc{1, 0, std::string(505, 'x')}));
  packets.push_back(net::Encode(net::RpcDelivered{1, 0, 1, "sent the wrong way"}));
  std::vector<std::uint8_t> trailing = net::Encode(net::Rpc{1, 0, "x"});
  trailing.push_back(0);
  packets.push_back(trailing);
  for (const auto& packet : packets) {
    SCOPED_TRACE(packet.size());
    const auto decoded = net::Decode(packet.data(), packet.size(), net::Direction::TO_SERVER);
    net::RpcView view;
    std::string error;
    const bool read = net::DecodeRpc(packet.data(), packet.size(), view, error);
    // Stops here on a disagreement, since the lines below read either the error or the message
    // according to this verdict.
    ASSERT_EQ(read, decoded.message.has_value());
    if (!read) {
      EXPECT_EQ(error, decoded.error);
      continue;
    }
    const auto& rpc = std::get<net::Rpc>(*decoded.message);
    EXPECT_EQ(view.id, rpc.id);
    EXPECT_EQ(view.rpc, rpc.rpc);
    EXPECT_EQ(view.text, rpc.text);
  }
  // A reused buffer holds exactly the delivery, after a longer one.
  std::vector<std::uint8_t> buffer;
  // The texts shrink from 504 bytes to 16 to none, so bytes left over from the previous delivery
  // would make the buffer differ.
  for (const std::string& text :
       {std::string(504, 'y'), std::string("REFRESHSCORE:1;2"), std::string()}) {
    net::EncodeInto(net::RpcDeliveredView{7, 2, 9, text}, buffer);
    EXPECT_EQ(buffer, net::Encode(net::RpcDelivered{7, 2, 9, text}));
  }
}

TEST(Protocol, EveryStrictPrefixOfEveryMessageIsRefused) {
  for (const net::Message& message : EveryMessage()) {
    const auto bytes = net::Encode(message);
    const auto direction = std::visit([](const auto& m) { return m.DIRECTION; }, message);
    // Stops short of the full size, which is valid. No trailing field may therefore be left out:
    // the move with an empty ticket still has to carry that ticket's zero length. A field added at
    // the end of a message is required in the same way.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
      SCOPED_TRACE(std::string(net::MessageName(message)) + " cut to " + std::to_string(size));
      EXPECT_FALSE(net::Decode(bytes.data(), size, direction).message);
    }
    auto longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(DecodeBytes(longer, direction).message) << "trailing bytes";
  }
}

TEST(Protocol, FieldsOutsideTheirRangesAreRefused) {
  struct Case {
    const char* what;
    net::Message message;
    const char* error;
  };
  // Encode writes these values as they are, so the refusal comes from Decode. 129 copies of a
  // two-byte character take 258 bytes, well under 512, so only the character limit can refuse
  // them. The text of 513 bytes breaks both limits, and the byte limit is the one reported.
  const std::vector<Case> cases = {
      {"remote call text of 505 bytes", net::Rpc{1, 0, std::string(505, 'x')}, "text 505 over 504"},
      {"replicated text of 129 characters", net::SetText{1, 0, Utf8Repeat("\xC3\xA9", 129)},
       "over 128 characters"},
      {"replicated text of 513 bytes", net::SetText{1, 0, std::string(513, 'x')}, "over 512"},
      {"invalid UTF-8", net::Rpc{1, 0, "\xC0\xAF"}, "invalid UTF-8"},
      {"a lone continuation byte", net::RpcDelivered{1, 0, 1, "a\x80"}, "invalid UTF-8"},
      {"a surrogate", net::Rpc{1, 0, "\xED\xA0\x80"}, "invalid UTF-8"},
      {"object number 0", net::Despawn{0}, "id 0 under 1"},
      {"object number past the range", net::Despawn{net::MAX_NETWORK_ID + 1}, "over"},
      {"call index 16", net::Rpc{1, 16, ""}, "rpc 16 over 15"},
      {"zero players", net::StartGame{"", "", 0, {}}, "playerCount 0 under 1"},
      {"seventeen players", net::StartGame{"", "", 17, {}}, "playerCount 17 over 16"},
      {"nine properties", net::StartGame{"", "", 2, {std::vector<net::IntProperty>(9), {}}},
       "ints 9 over 8"},
      {"a key of 33 bytes", net::StartGame{"", "", 2, {{{std::string(33, 'k'), 1}}, {}}},
       "key 33 over 32"},
      {"a negative player", net::PlayerJoined{-1}, "player -1 outside"},
      {"player 0", net::PlayerLeft{0}, "player 0 outside"},
      {"a call's roles out of range", net::Spawn{{1, "T", 0, {{"r", 8, 1}}, {}}},
       "sources 8 over 7"},
      {"no source role", net::Spawn{{1, "T", 0, {{"r", 0, 1}}, {}}}, "sources 0 under 1"},
      {"seventeen calls", net::Spawn{{1, "T", 0, std::vector<net::RpcDecl>(17), {}}},
       "rpcs 17 over 16"},
      {"a session name of 65 bytes", net::StartGame{std::string(65, 'n'), "", 2, {}}, "over 64"},
      {"a ticket of 65 bytes", net::StartGame{"", "", 2, {}, std::string(65, 't')}, "over 64"},
      {"a redirect to port 0", net::Redirect{"127.0.0.1", 0, "1.ab"}, "port 0 under 1"},
      {"a redirect past the ports", net::Redirect{"127.0.0.1", 65536, "1.ab"}, "over 65535"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto decoded = RoundTrip(c.message);
    EXPECT_FALSE(decoded.message);
    // Looks for a fragment, so the wording around it may change, but the field or the limit it
    // names must stay in the error.
    EXPECT_NE(decoded.error.find(c.error), std::string::npos) << decoded.error;
  }
}

TEST(Protocol, MalformedPacketsAreRefusedWithAReason) {
  // One byte over the limit under a known type, so the size is what gets it refused and not the
  // type.
  std::vector<std::uint8_t> oversize(net::MAX_PACKET_BYTES + 1, 0);
  oversize[0] = static_cast<std::uint8_t>(net::MessageType::HELLO);
  std::vector<std::uint8_t> fullSize = net::Encode(net::Rpc{1, 0, std::string(504, 'x')});
  // Raw bytes do not tell which way they travel, so each row states the direction.
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    Direction direction;
    const char* error;
  };
  // The redirect and the move consist of their type byte only, yet the reason is the direction, so
  // that is checked before the body is read. In the version row, four groups of seven zero bits
  // come before 0x10, which gives 16 times 2^28, or 2^32, the first value past 32 bits. The list
  // count of 8 is within its limit and fails only because no entries follow; likewise the text
  // claims ten bytes and brings one.
  const std::vector<Case> cases = {
      {"empty", {}, Direction::TO_SERVER, "empty packet"},
      {"type 0", {0}, Direction::TO_SERVER, "unknown message type 0"},
      {"type 24", {24}, Direction::TO_SERVER, "unknown message type 24"},
      {"a redirect from a client",
       {static_cast<std::uint8_t>(net::MessageType::REDIRECT)},
       Direction::TO_SERVER,
       "sent the wrong way"},
      {"a move from a client",
       {static_cast<std::uint8_t>(net::MessageType::MOVE)},
       Direction::TO_SERVER,
       "sent the wrong way"},
      {"type 255", {255, 1}, Direction::TO_CLIENT, "unknown message type 255"},
      {"a server message sent to the server", net::Encode(net::Welcome{}), Direction::TO_SERVER,
       "wrong way"},
      {"a client message sent to a client", net::Encode(net::Hello{}), Direction::TO_CLIENT,
       "wrong way"},
      {"oversize", oversize, Direction::TO_SERVER, "over 2048"},
      {"an overlong number",
       {1, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01},
       Direction::TO_SERVER,
       "overlong number"},
      {"a version past 32 bits", {1, 0x80, 0x80, 0x80, 0x80, 0x10}, Direction::TO_SERVER, "over"},
      {"a flag of 2",
       {static_cast<std::uint8_t>(net::MessageType::SET_SESSION_FLAGS), 2, 0},
       Direction::TO_SERVER,
       "open 2 over 1"},
      {"an unknown reason",
       {static_cast<std::uint8_t>(net::MessageType::SHUTDOWN), 99},
       Direction::TO_CLIENT,
       "reason 99 over"},
      {"a list count past the packet",
       {static_cast<std::uint8_t>(net::MessageType::QUERY_WAITING), 0, 8},
       Direction::TO_SERVER,
       "truncated list"},
      {"a text length past the packet",
       {static_cast<std::uint8_t>(net::MessageType::RPC), 1, 0, 10, 'a'},
       Direction::TO_SERVER,
       "truncated text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto decoded = DecodeBytes(c.bytes, c.direction);
    EXPECT_FALSE(decoded.message);
    EXPECT_NE(decoded.error.find(c.error), std::string::npos) << decoded.error;
  }
  // Ties two limits together: raising the text limit of a call without the packet limit could make
  // the longest call impossible to send.
  EXPECT_LE(fullSize.size(), net::MAX_PACKET_BYTES) << "the longest call fits a packet";
  EXPECT_TRUE(DecodeBytes(fullSize, Direction::TO_SERVER).message);
}

// The literal numbers are deliberate: peers read this byte off the wire, so renumbering the enum
// would break them while a check against the enum alone still passed.
TEST(Protocol, TheTypeByteIsTheMessageTypeValue) {
  EXPECT_EQ(net::Encode(net::Hello{}).front(), 1);
  EXPECT_EQ(net::Encode(net::Notice{}).front(), 21);
  EXPECT_EQ(net::Encode(net::Rpc{}).front(), static_cast<std::uint8_t>(net::MessageType::RPC));
}
