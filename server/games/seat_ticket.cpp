/*
 * Makes and checks signed text tickets that carry a player and an expiry time. Issue and Verify
 * both go through Sign, keyed with the object's one secret, so both ends need the same secret.
 * Nothing is stored per ticket: Verify works from the text and the caller's clock.
 */
#include "server/games/seat_ticket.h"

#include <array>
#include <charconv>
#include <stdexcept>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace games {

namespace {

// A whole decimal number of at most 18 digits.
std::optional<std::int64_t> Number(std::string_view digits) {
  // Eighteen digits always fit in 64 bits, so the parse below cannot overflow.
  if (digits.empty() || digits.size() > 18) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Parsing stops at the first non-digit, so "12x" is refused by the end check and "-5" by the
  // sign check.
  if (error != std::errc() || end != digits.data() + digits.size() || value < 0)
    return std::nullopt;
  return value;
}

}  // namespace

SeatTickets::SeatTickets(std::string secret) : secret_(std::move(secret)) {}

std::string SeatTickets::Sign(std::string_view text) const {
  std::array<unsigned char, EVP_MAX_MD_SIZE> mac{};
  unsigned int size = 0;
  if (HMAC(EVP_sha256(), secret_.data(), static_cast<int>(secret_.size()),
           reinterpret_cast<const unsigned char*>(text.data()), text.size(), mac.data(),
           &size) == nullptr)
    throw std::runtime_error("games: HMAC failed");
  static constexpr char HEX[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < size; ++i) {
    // High half first: the byte 0xA7 becomes "a7".
    hex.push_back(HEX[mac[i] >> 4]);
    hex.push_back(HEX[mac[i] & 15]);
  }
  return hex;
}

std::string SeatTickets::Issue(std::int64_t player, std::int64_t expiresAtMs) const {
  const std::string text = std::to_string(player) + "." + std::to_string(expiresAtMs);
  return text + "." + Sign(text);
}

std::optional<std::int64_t> SeatTickets::Verify(std::string_view ticket, std::int64_t nowMs) const {
  const std::size_t first = ticket.find('.');
  // Without a first dot this stays npos, so one check covers both.
  const std::size_t second = first == std::string_view::npos ? first : ticket.find('.', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const std::optional<std::int64_t> player = Number(ticket.substr(0, first));
  const std::optional<std::int64_t> expires = Number(ticket.substr(first + 1, second - first - 1));
  if (!player || !expires || *expires <= nowMs) return std::nullopt;
  const std::string_view mac = ticket.substr(second + 1);
  // Signs the text as received, not the parsed numbers.
  const std::string expected = Sign(ticket.substr(0, second));
  // The sizes must match first, since the comparison reads expected.size() bytes from both.
  if (mac.size() != expected.size() ||
      CRYPTO_memcmp(mac.data(), expected.data(), expected.size()) != 0)
    return std::nullopt;
  return player;
}

}  // namespace games
