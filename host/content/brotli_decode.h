#pragma once
// Decompression of the Brotli streams the content store carries.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zevrin::content {

/// Decodes one complete Brotli (RFC 7932) stream into a new buffer, feeding
/// the decoder at most 4096 bytes of input and of output space per step; the
/// buffer starts at the stream's length and grows as the output needs.
/// Nothing when the stream is corrupt, truncated, or followed by stray bytes.
std::optional<std::vector<std::uint8_t>> decodeBrotliStream(std::span<const std::uint8_t> stream);

}  // namespace zevrin::content
