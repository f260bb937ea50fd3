/*
 * Turns escapes into raw bytes first and reads the whole result as UTF-8 only at the end, so a
 * character spread over several escapes is decoded as one.
 */
#include "host/content/percent_decode.h"

#include <cstdint>
#include <span>
#include <vector>

#include "host/content/utf8_lossy.h"

namespace zevrin::content {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string percentDecodeLossy(std::string_view encoded) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(encoded.size());
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    // Both digits must lie inside the text: "%41" has size 3, so index 2 is readable and the
    // result is 0x41, while "%4" falls through and stays literal.
    if (encoded[i] == '%' && i + 2 < encoded.size()) {
      const int high = hexValue(encoded[i + 1]);
      const int low = hexValue(encoded[i + 2]);
      if (high >= 0 && low >= 0) {
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    bytes.push_back(static_cast<std::uint8_t>(encoded[i]));
  }
  return utf8Lossy(bytes);
}

}  // namespace zevrin::content
