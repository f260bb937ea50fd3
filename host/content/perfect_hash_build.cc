/*
 * Searches for a hash key under which all the given keys fit into a table with no spare slot.
 * searchPerfectHash rejects repeated keys, then feeds candidates from KeySequence to tryHashKey
 * until one produces a layout. tryHashKey groups the keys into buckets and moves each bucket as a
 * unit onto free slots. It relies on the same hashContentKey and displace as the lookup, and the
 * two sides must stay in step for a layout to be usable.
 */
#include "host/content/perfect_hash_build.h"

#include <algorithm>
#include <array>
#include <bit>
#include <set>

namespace zevrin::content {
namespace {

constexpr std::size_t kKeysPerBucket = 5;
constexpr std::uint64_t kSeed = 1234567890;

// xoshiro256++, its state filled from PCG32 outputs of the seed.
class KeySequence {
 public:
  explicit KeySequence(std::uint64_t seed) {
    std::array<std::uint32_t, 8> words{};
    // pcg32 takes the seed by reference and advances it, so each call continues the sequence; the
    // words are then paired up, low half first.
    for (std::uint32_t& word : words) word = pcg32(seed);
    for (std::size_t i = 0; i < state_.size(); ++i) {
      state_[i] = std::uint64_t{words[2 * i]} | (std::uint64_t{words[2 * i + 1]} << 32);
    }
  }

  std::uint64_t next() {
    const std::uint64_t result = std::rotl(state_[0] + state_[3], 23) + state_[0];
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = std::rotl(state_[3], 45);
    return result;
  }

 private:
  static std::uint32_t pcg32(std::uint64_t& state) {
    state = state * 6364136223846793005ULL + 11634580027462260723ULL;
    const auto xorshifted = static_cast<std::uint32_t>(((state >> 18) ^ state) >> 27);
    return std::rotr(xorshifted, static_cast<int>(state >> 59));
  }

  std::array<std::uint64_t, 4> state_{};
};

std::optional<PerfectHashLayout> tryHashKey(std::span<const std::string_view> keys, std::uint64_t hashKey) {
  const std::size_t tableSize = keys.size();
  // Rounds up, so 11 keys give (11 + 4) / 5 = 3 buckets and a single key still gets one.
  const std::size_t bucketCount = (tableSize + kKeysPerBucket - 1) / kKeysPerBucket;

  std::vector<KeyHashes> hashes;
  hashes.reserve(tableSize);
  for (const std::string_view key : keys) hashes.push_back(hashContentKey(key, hashKey));

  std::vector<std::vector<std::size_t>> buckets(bucketCount);
  for (std::size_t i = 0; i < tableSize; ++i) {
    buckets[hashes[i].bucket % bucketCount].push_back(i);
  }
  std::vector<std::size_t> order(bucketCount);
  for (std::size_t i = 0; i < bucketCount; ++i) order[i] = i;
  // A large bucket needs several free slots at once, so it goes first, while the table is
  // emptiest. The stable sort keeps buckets of equal size in index order, which makes the layout
  // independent of the library's sorting algorithm.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return buckets[a].size() > buckets[b].size(); });

  constexpr std::size_t kFree = static_cast<std::size_t>(-1);
  std::vector<std::size_t> slotKeys(tableSize, kFree);
  std::vector<Displacement> displacements(bucketCount, Displacement{0, 0});
  std::vector<std::size_t> trial;
  for (const std::size_t bucket : order) {
    bool placed = false;
    for (std::uint32_t d1 = 0; d1 < tableSize && !placed; ++d1) {
      for (std::uint32_t d2 = 0; d2 < tableSize && !placed; ++d2) {
        trial.clear();
        bool fits = true;
        // An empty bucket skips this loop, counts as fitting and takes the pair (0, 0).
        for (const std::size_t key : buckets[bucket]) {
          const std::size_t slot = displace(hashes[key], {d1, d2}) % tableSize;
          // The search through trial catches two keys of this bucket landing on one slot. slotKeys
          // cannot show that yet, because it is written only once the whole bucket fits.
          if (slotKeys[slot] != kFree || std::ranges::find(trial, slot) != trial.end()) {
            fits = false;
            break;
          }
          trial.push_back(slot);
        }
        if (!fits) continue;
        for (std::size_t i = 0; i < trial.size(); ++i) slotKeys[trial[i]] = buckets[bucket][i];
        displacements[bucket] = {d1, d2};
        placed = true;
      }
    }
    // One bucket without a place spoils the hash key, and the caller moves on to the next one.
    if (!placed) return std::nullopt;
  }
  return PerfectHashLayout{hashKey, std::move(displacements), std::move(slotKeys)};
}

}  // namespace

std::optional<PerfectHashLayout> searchPerfectHash(std::span<const std::string_view> keys, std::size_t attempts) {
  // Equal keys hash alike under every hash key and could never be separated, so without this check
  // all attempts would be spent in vain.
  if (std::set<std::string_view>(keys.begin(), keys.end()).size() != keys.size()) {
    return std::nullopt;
  }
  if (keys.empty()) return PerfectHashLayout{0, {}, {}};
  KeySequence sequence(kSeed);
  for (std::size_t attempt = 0; attempt < attempts; ++attempt) {
    if (auto layout = tryHashKey(keys, sequence.next())) return layout;
  }
  return std::nullopt;
}

}  // namespace zevrin::content
