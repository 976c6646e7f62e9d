/*
 * Makes player tokens, hashes them and reads them from a request header. Hex gives the lower-case
 * digits that BearerToken insists on, so a change of case or length must be made in both.
 */
#include "server/games/credentials.h"

#include <array>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/rand.h>

namespace games {

namespace {

constexpr std::size_t TOKEN_BYTES = 32;

std::string Hex(const unsigned char* bytes, std::size_t size) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string text;
  text.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    // The high half comes first: byte 0x3F gives "3f".
    text += DIGITS[bytes[i] >> 4];
    text += DIGITS[bytes[i] & 0x0F];
  }
  return text;
}

}  // namespace

std::string NewToken() {
  std::array<unsigned char, TOKEN_BYTES> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
    throw std::runtime_error("no random bytes for a token");
  return Hex(bytes.data(), bytes.size());
}

std::string HashToken(std::string_view token) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  if (EVP_Digest(token.data(), token.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("cannot hash a token");
  return Hex(digest.data(), size);
}

std::optional<std::string> BearerToken(std::string_view header) {
  constexpr std::string_view PREFIX = "Bearer ";
  if (header.substr(0, PREFIX.size()) != PREFIX) return std::nullopt;
  // The prefix matched, so the header has at least 7 characters and this cut cannot throw; a bare
  // prefix leaves an empty token, refused by its length.
  const std::string_view token = header.substr(PREFIX.size());
  if (token.size() != TOKEN_BYTES * 2) return std::nullopt;
  for (char c : token)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  return std::string(token);
}

}  // namespace games
