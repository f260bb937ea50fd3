#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace platform {

/// Writes `bytes` in Z85, ZeroMQ's base-85 text form: every four bytes are read
/// as one big-endian 32-bit word and become five characters, most significant
/// digit first, so 4n bytes give 5n characters and no padding exists.
/// Z85 has no form for a length that is not a multiple of four: for such input
/// the result is the empty string (as it is for empty input).
std::string z85Encode(std::span<const std::uint8_t> bytes);

}  // namespace platform
