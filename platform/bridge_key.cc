/*
 * Fills a 16-byte buffer from a random source, resuming after partial reads, and returns it as Z85
 * text.
 */
#include "platform/bridge_key.h"

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>

#include "platform/z85.h"

namespace platform {

std::string makeBridgeKey() {
  return makeBridgeKey([](std::span<std::uint8_t> into) { return ::getrandom(into.data(), into.size(), 0); });
}

std::string makeBridgeKey(const ReadRandom& read) {
  std::array<std::uint8_t, 16> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    ssize_t got = read(std::span(bytes).subspan(filled));
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::system_category(), "getrandom");
    }
    if (got == 0) throw std::system_error(EIO, std::system_category(), "getrandom returned no bytes");
    // Clamped so that a source reporting more than it was offered cannot push `filled` past 16:
    // with 10 filled, a return of 9 adds 6.
    filled += std::min(static_cast<std::size_t>(got), bytes.size() - filled);
  }
  return z85Encode(bytes);
}

}  // namespace platform
