// The perfect-hash table: the lookup (perfect_hash.h) and the build-time search
// (perfect_hash_build.h) that fills it, checked against one reference table.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/content/perfect_hash.h"
#include "host/content/perfect_hash_build.h"
#include "host/content/siphash.h"

namespace zevrin::content {
namespace {

// A fixed vector: the table of the eight page files of version 0.1.0, which the
// search must reproduce bit for bit. It stays as it is when the page gains or
// loses a file; the packaged store is checked against the build's own list.
constexpr std::uint64_t kTableHashKey = 0x38703035da013d07ULL;
// Two buckets serve the eight keys; a key's bucket hash picks the pair {d1, d2} that moves it to
// its slot.
constexpr Displacement kTableDisplacements[] = {{6, 0}, {1, 0}};
// The position in this array is the expected slot, so the order must not change.
constexpr std::string_view kTableKeysInSlotOrder[] = {
    "/img/icons/icon.png",    "/js/app.js",  "/img/icons/16x16.webp", "/css/styles.css",
    "/css/bootstrap.min.css", "/index.html", "/img/icons/32x32.webp", "/js/init.js",
};

TEST(PerfectHash, TableVectorPutsEachKeyInItsSlot) {
  for (std::size_t slot = 0; slot < std::size(kTableKeysInSlotOrder); ++slot) {
    SCOPED_TRACE(kTableKeysInSlotOrder[slot]);
    EXPECT_EQ(slot, perfectHashSlot(kTableKeysInSlotOrder[slot], kTableHashKey, kTableDisplacements, 8));
  }
}

TEST(PerfectHash, HashSplitsTheTagIntoBucketAndDisplacedHalves) {
  const std::string_view key = "/js/app.js";
  // The table's single 64-bit key is the second half of the SipHash key; the first half is 0.
  const SipHash128 tag =
      sipHash13x128(0, kTableHashKey, std::span(reinterpret_cast<const std::uint8_t*>(key.data()), key.size()));
  const KeyHashes hashes = hashContentKey(key, kTableHashKey);
  EXPECT_EQ(static_cast<std::uint32_t>(tag.lo >> 32), hashes.bucket);
  EXPECT_EQ(static_cast<std::uint32_t>(tag.lo), hashes.f1);
  EXPECT_EQ(static_cast<std::uint32_t>(tag.hi), hashes.f2);
}

TEST(PerfectHash, DisplacementWrapsAtThirtyTwoBits) {
  const KeyHashes hashes{0, 0xFFFFFFFFu, 3};
  EXPECT_EQ(1u, displace(hashes, {2, 0}));  // 2 * 0xFFFFFFFF + 3 = 2^33 + 1
  // With d1 = 1 the sum is f1 + f2 + d2, and it wraps too: 2^32 - 1 + 3 + 7 gives 9.
  EXPECT_EQ(0xFFFFFFFFu + 3u + 7u, displace(hashes, {1, 7}));
}

TEST(PerfectHash, EmptyDisplacementListHoldsNoKey) {
  // Without displacements there is no bucket to choose from, so the answer is nullopt although 8
  // slots are claimed.
  EXPECT_EQ(std::nullopt, perfectHashSlot("/index.html", kTableHashKey, {}, 8));
}

struct Entry {
  std::string_view key;
};

TEST(PerfectHash, FindComparesWholeKeyByteForByte) {
  std::vector<Entry> entries;
  for (const std::string_view key : kTableKeysInSlotOrder) entries.push_back({key});
  // The entries were pushed in slot order, since the lookup computes a slot and then compares the
  // key stored there.
  const PerfectHashMap<Entry> map{kTableHashKey, kTableDisplacements, entries};
  ASSERT_NE(nullptr, map.find("/js/app.js"));
  EXPECT_EQ("/js/app.js", map.find("/js/app.js")->key);
  // An unknown key can hash to an occupied slot, so near misses in case, trailing "/" or leading
  // "/" must fail the comparison.
  EXPECT_EQ(nullptr, map.find("/JS/APP.JS"));
  EXPECT_EQ(nullptr, map.find("/js/app.js/"));
  EXPECT_EQ(nullptr, map.find("js/app.js"));
  EXPECT_EQ(nullptr, map.find(""));
}

TEST(PerfectHashSearch, ReproducesTheReferenceTable) {
  const auto layout = searchPerfectHash(kTableKeysInSlotOrder);
  ASSERT_TRUE(layout);
  EXPECT_EQ(kTableHashKey, layout->hashKey);
  ASSERT_EQ(2u, layout->displacements.size());
  EXPECT_EQ(6u, layout->displacements[0].d1);
  EXPECT_EQ(0u, layout->displacements[0].d2);
  EXPECT_EQ(1u, layout->displacements[1].d1);
  EXPECT_EQ(0u, layout->displacements[1].d2);
  // slotKeys[slot] is the index of a key in the input list. The input is already in slot order
  // here, so the result counts up from 0.
  EXPECT_EQ((std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7}), layout->slotKeys);
}

TEST(PerfectHashSearch, PlacesEveryKeyAloneForManySizes) {
  std::vector<std::string> names;
  for (std::size_t count = 1; count <= 40; ++count) {
    names.push_back("/file" + std::to_string(count) + ".txt");
    // The views are rebuilt in each round because push_back may reallocate names and leave earlier
    // views dangling.
    const std::vector<std::string_view> keys(names.begin(), names.end());
    const auto layout = searchPerfectHash(keys);
    ASSERT_TRUE(layout) << count;
    ASSERT_EQ(count, layout->slotKeys.size());
    // One bucket per five keys, rounded up: 5 keys give 1, 6 give 2 and 40 give 8.
    EXPECT_EQ((count + 4) / 5, layout->displacements.size());
    for (std::size_t slot = 0; slot < count; ++slot) {
      // This also rules out a key placed twice, as one key cannot hash to two different slots.
      EXPECT_EQ(slot, perfectHashSlot(keys[layout->slotKeys[slot]], layout->hashKey, layout->displacements, count));
    }
  }
}

TEST(PerfectHashSearch, RefusesRepeatedKeys) {
  const std::string_view keys[] = {"/a", "/b", "/a"};
  // Equal keys have equal hashes, so no displacement can part them and the search has to give up.
  EXPECT_EQ(std::nullopt, searchPerfectHash(keys));
}

TEST(PerfectHashSearch, EmptyKeyListGivesEmptyMap) {
  const auto layout = searchPerfectHash({});
  // An empty list is a success with an empty layout, unlike the nullopt for repeated keys.
  ASSERT_TRUE(layout);
  EXPECT_TRUE(layout->displacements.empty());
  EXPECT_TRUE(layout->slotKeys.empty());
}

}  // namespace
}  // namespace zevrin::content
