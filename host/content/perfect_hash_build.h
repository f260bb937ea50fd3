#pragma once
// Build-time search for the hash key and displacements of a perfect-hash map.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "host/content/perfect_hash.h"

namespace zevrin::content {

struct PerfectHashLayout {
  std::uint64_t hashKey;
  std::vector<Displacement> displacements;
  /// slotKeys[slot] is the index (into the searched keys) of the key in that slot.
  std::vector<std::size_t> slotKeys;
};

/// Places every key in its own slot of a table as long as the key list,
/// using one displacement pair per five keys (rounded up). Candidate hash keys
/// are drawn from a fixed pseudo-random sequence (xoshiro256++ seeded from
/// 1234567890), so the same keys always give the same layout. Buckets are
/// placed largest first, each with the first (d1, d2), d1 then d2 counting
/// up from 0 below the table size, that puts all its keys in free slots.
/// Nothing when the keys repeat or no layout turns up within `attempts` hash keys.
std::optional<PerfectHashLayout> searchPerfectHash(std::span<const std::string_view> keys,
                                                   std::size_t attempts = 1'000'000);

}  // namespace zevrin::content
