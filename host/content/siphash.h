#pragma once
// SipHash with 128-bit output, as the packaged content tables hash their keys.

#include <cstdint>
#include <span>

namespace zevrin::content {

/// A 128-bit SipHash tag as two little-endian halves: `lo` is bytes 0..7 of
/// the tag, `hi` bytes 8..15.
struct SipHash128 {
  std::uint64_t lo;
  std::uint64_t hi;
};

/// SipHash-1-3 with 128-bit output under the key (k0, k1), where k0 is the
/// little-endian reading of key bytes 0..7 and k1 of bytes 8..15. This is the
/// variant the content tables use.
SipHash128 sipHash13x128(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> message);

/// SipHash-2-4 with 128-bit output: the reference variant, kept so that its
/// published vectors check the code both variants share.
SipHash128 sipHash24x128(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> message);

}  // namespace zevrin::content
