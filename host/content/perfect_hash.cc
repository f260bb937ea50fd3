/*
 * Hashes a key once and works out the single slot it could occupy, leaving the comparison with the
 * stored key to the caller.
 */
#include "host/content/perfect_hash.h"

#include "host/content/siphash.h"

namespace zevrin::content {

// The layout search calls this too, so a change to the keys or to the way the tag is split
// invalidates tables already built.
KeyHashes hashContentKey(std::string_view key, std::uint64_t hashKey) {
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
  const SipHash128 tag = sipHash13x128(0, hashKey, bytes);
  return {static_cast<std::uint32_t>(tag.lo >> 32), static_cast<std::uint32_t>(tag.lo),
          static_cast<std::uint32_t>(tag.hi)};
}

std::optional<std::size_t> perfectHashSlot(std::string_view key, std::uint64_t hashKey,
                                           std::span<const Displacement> displacements, std::size_t entryCount) {
  // Either size being zero would make one of the modulo operations below undefined.
  if (displacements.empty() || entryCount == 0) return std::nullopt;
  const KeyHashes hashes = hashContentKey(key, hashKey);
  const Displacement pair = displacements[hashes.bucket % displacements.size()];
  return displace(hashes, pair) % entryCount;
}

}  // namespace zevrin::content
