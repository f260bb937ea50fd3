#pragma once
// Static perfect-hash maps: hash-and-displace (CHD) over SipHash-1-3.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace zevrin::content {

/// One displacement pair; a key whose bucket holds (d1, d2) lands in slot
/// (d2 + f1 * d1 + f2) mod 2^32, then mod the number of entries.
struct Displacement {
  std::uint32_t d1;
  std::uint32_t d2;
};

/// The three numbers a key contributes to its slot: `bucket` picks the
/// displacement pair, `f1` and `f2` are displaced by it.
struct KeyHashes {
  std::uint32_t bucket;
  std::uint32_t f1;
  std::uint32_t f2;
};

/// Hashes the key's bytes (no length prefix, no terminator) with SipHash-1-3,
/// 128-bit output, keys k0 = 0 and k1 = hashKey. With lo the first half of the
/// tag and hi the second: bucket = lo >> 32, f1 = low 32 bits of lo,
/// f2 = low 32 bits of hi.
KeyHashes hashContentKey(std::string_view key, std::uint64_t hashKey);

/// (d2 + f1 * d1 + f2) with 32-bit wrap-around.
constexpr std::uint32_t displace(const KeyHashes& hashes, Displacement d) {
  return d.d2 + hashes.f1 * d.d1 + hashes.f2;
}

/// The slot a key would occupy in a map of `entryCount` entries, or nothing
/// when the map has no displacements (or no entries) and so holds no key.
std::optional<std::size_t> perfectHashSlot(std::string_view key, std::uint64_t hashKey,
                                           std::span<const Displacement> displacements, std::size_t entryCount);

/// A constant map whose entries sit in slot order; `Entry` has a `key` member
/// convertible to std::string_view. Keys compare byte for byte.
template <typename Entry>
struct PerfectHashMap {
  std::uint64_t hashKey = 0;
  std::span<const Displacement> displacements;
  std::span<const Entry> entries;

  /// The entry whose key is exactly `key`, or nullptr.
  const Entry* find(std::string_view key) const {
    const auto slot = perfectHashSlot(key, hashKey, displacements, entries.size());
    if (!slot) return nullptr;
    const Entry& entry = entries[*slot];
    return std::string_view(entry.key) == key ? &entry : nullptr;
  }
};

}  // namespace zevrin::content
