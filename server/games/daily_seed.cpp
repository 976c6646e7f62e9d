/*
 * Derives a repeatable 64-bit seed from the secret, the day and the level, so that equal inputs
 * give equal draws.
 */
#include "server/games/daily_seed.h"

#include <array>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace games {

std::uint64_t DailySeed(std::string_view secret, daily::Day day, int level) {
  const std::string words = daily::DayText(day) + "|" + std::to_string(level);
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  if (HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
           reinterpret_cast<const unsigned char*>(words.data()), words.size(), digest.data(),
           &size) == nullptr ||
      size < 8)
    throw std::runtime_error("cannot seed the day's draw");
  std::uint64_t seed = 0;
  // The first byte ends up highest, whatever the machine's byte order: 0x01, 0x02 become 0x0102
  // after two steps.
  for (std::size_t i = 0; i < 8; ++i) seed = (seed << 8) | digest[i];
  return seed;
}

}  // namespace games
