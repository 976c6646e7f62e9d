// Any bytes a peer sends: the server's decoder either refuses them with a reason or yields a
// message whose encoding decodes to the same message again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "net/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (auto direction : {net::Direction::TO_SERVER, net::Direction::TO_CLIENT}) {
    const net::DecodeResult decoded = net::Decode(data, size, direction);
    if (!decoded.message) {
      if (decoded.error.empty()) std::abort();  // a refusal always says why
      continue;
    }
    const auto bytes = net::Encode(*decoded.message);
    // Varints have one shortest form but the decoder takes padded ones: compare re-decodes.
    const auto again = net::Decode(bytes.data(), bytes.size(), direction);
    if (!again.message || net::Encode(*again.message) != bytes) std::abort();
  }
  return 0;
}
