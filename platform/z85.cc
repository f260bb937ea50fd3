/*
 * Turns each group of four bytes into five characters by repeated division by 85, writing into a
 * string sized up front.
 */
#include "platform/z85.h"

#include <string_view>

namespace platform {
namespace {

constexpr std::string_view kAlphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
static_assert(kAlphabet.size() == 85);

}  // namespace

std::string z85Encode(std::span<const std::uint8_t> bytes) {
  if (bytes.size() % 4 != 0) return {};
  std::string text(bytes.size() / 4 * 5, '\0');
  std::size_t out = 0;
  for (std::size_t at = 0; at < bytes.size(); at += 4) {
    std::uint32_t word = std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
                         std::uint32_t{bytes[at + 2]} << 8 | std::uint32_t{bytes[at + 3]};
    // Remainders come lowest digit first, so the group is filled from its end: word 86 gives 1, 1,
    // 0, 0, 0 and is stored as "00011".
    for (std::size_t digit = 5; digit-- > 0;) {
      text[out + digit] = kAlphabet[word % 85];
      word /= 85;
    }
    out += 5;
  }
  return text;
}

}  // namespace platform
