#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "host/content/perfect_hash.h"
#include "host/content/perfect_hash_build.h"
#include "host/content/siphash.h"

namespace zevrin::content {
namespace {

// The key 00 01 .. 0f of the SipHash reference vectors.
constexpr std::uint64_t kReferenceK0 = 0x0706050403020100ULL;
constexpr std::uint64_t kReferenceK1 = 0x0f0e0d0c0b0a0908ULL;

std::array<std::uint8_t, 16> tagBytes(SipHash128 tag) {
  std::array<std::uint8_t, 16> bytes{};
  for (int i = 0; i < 8; ++i) {
    bytes[i] = static_cast<std::uint8_t>(tag.lo >> (8 * i));
    bytes[8 + i] = static_cast<std::uint8_t>(tag.hi >> (8 * i));
  }
  return bytes;
}

std::vector<std::uint8_t> countingMessage(std::size_t length) {
  std::vector<std::uint8_t> message(length);
  for (std::size_t i = 0; i < length; ++i) message[i] = static_cast<std::uint8_t>(i);
  return message;
}

struct ReferenceVector {
  std::size_t length;  // the message is 00 01 .. (length - 1)
  std::array<std::uint8_t, 16> tag;
};

// From the SipHash reference implementation's vectors.h (vectors_sip128):
// empty, one byte, one short of a word, exactly one word, one short of two
// words, two words, and the longest.
constexpr ReferenceVector kSipHash24x128Vectors[] = {
    {0, {0xa3, 0x81, 0x7f, 0x04, 0xba, 0x25, 0xa8, 0xe6, 0x6d, 0xf6, 0x72, 0x14, 0xc7, 0x55, 0x02, 0x93}},
    {1, {0xda, 0x87, 0xc1, 0xd8, 0x6b, 0x99, 0xaf, 0x44, 0x34, 0x76, 0x59, 0x11, 0x9b, 0x22, 0xfc, 0x45}},
    {7, {0xa1, 0xf1, 0xeb, 0xbe, 0xd8, 0xdb, 0xc1, 0x53, 0xc0, 0xb8, 0x4a, 0xa6, 0x1f, 0xf0, 0x82, 0x39}},
    {8, {0x3b, 0x62, 0xa9, 0xba, 0x62, 0x58, 0xf5, 0x61, 0x0f, 0x83, 0xe2, 0x64, 0xf3, 0x14, 0x97, 0xb4}},
    {15, {0x54, 0x93, 0xe9, 0x99, 0x33, 0xb0, 0xa8, 0x11, 0x7e, 0x08, 0xec, 0x0f, 0x97, 0xcf, 0xc3, 0xd9}},
    {16, {0x6e, 0xe2, 0xa4, 0xca, 0x67, 0xb0, 0x54, 0xbb, 0xfd, 0x33, 0x15, 0xbf, 0x85, 0x23, 0x05, 0x77}},
    {63, {0x51, 0x50, 0xd1, 0x77, 0x2f, 0x50, 0x83, 0x4a, 0x50, 0x3e, 0x06, 0x9a, 0x97, 0x3f, 0xbd, 0x7c}},
};

TEST(SipHash, TwoFourVariantMatchesReferenceVectors) {
  for (const ReferenceVector& vector : kSipHash24x128Vectors) {
    SCOPED_TRACE(vector.length);
    EXPECT_EQ(vector.tag, tagBytes(sipHash24x128(kReferenceK0, kReferenceK1, countingMessage(vector.length))));
  }
}

TEST(SipHash, OneThreeVariantMatchesPublishedEmptyMessageVector) {
  // The empty-message vector that the Rust siphasher crate tests SipHash-1-3-128 with.
  constexpr std::array<std::uint8_t, 16> expected = {231, 126, 188, 178, 39,  136, 165, 190,
                                                     253, 98,  219, 106, 221, 48,  48,  1};
  EXPECT_EQ(expected, tagBytes(sipHash13x128(kReferenceK0, kReferenceK1, {})));
}

TEST(SipHash, OneThreeDiffersFromTwoFour) {
  const auto message = countingMessage(9);
  EXPECT_NE(tagBytes(sipHash24x128(kReferenceK0, kReferenceK1, message)),
            tagBytes(sipHash13x128(kReferenceK0, kReferenceK1, message)));
}

// A fixed vector: the table of the eight page files of version 0.1.0, which the
// search must reproduce bit for bit. It stays as it is when the page gains or
// loses a file; the packaged store is checked against the build's own list.
constexpr std::uint64_t kTableHashKey = 0x38703035da013d07ULL;
constexpr Displacement kTableDisplacements[] = {{6, 0}, {1, 0}};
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
  EXPECT_EQ(0xFFFFFFFFu + 3u + 7u, displace(hashes, {1, 7}));
}

TEST(PerfectHash, EmptyDisplacementListHoldsNoKey) {
  EXPECT_EQ(std::nullopt, perfectHashSlot("/index.html", kTableHashKey, {}, 8));
}

struct Entry {
  std::string_view key;
};

TEST(PerfectHash, FindComparesWholeKeyByteForByte) {
  std::vector<Entry> entries;
  for (const std::string_view key : kTableKeysInSlotOrder) entries.push_back({key});
  const PerfectHashMap<Entry> map{kTableHashKey, kTableDisplacements, entries};
  ASSERT_NE(nullptr, map.find("/js/app.js"));
  EXPECT_EQ("/js/app.js", map.find("/js/app.js")->key);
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
  EXPECT_EQ((std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7}), layout->slotKeys);
}

TEST(PerfectHashSearch, PlacesEveryKeyAloneForManySizes) {
  std::vector<std::string> names;
  for (std::size_t count = 1; count <= 40; ++count) {
    names.push_back("/file" + std::to_string(count) + ".txt");
    const std::vector<std::string_view> keys(names.begin(), names.end());
    const auto layout = searchPerfectHash(keys);
    ASSERT_TRUE(layout) << count;
    ASSERT_EQ(count, layout->slotKeys.size());
    EXPECT_EQ((count + 4) / 5, layout->displacements.size());
    for (std::size_t slot = 0; slot < count; ++slot) {
      EXPECT_EQ(slot, perfectHashSlot(keys[layout->slotKeys[slot]], layout->hashKey, layout->displacements, count));
    }
  }
}

TEST(PerfectHashSearch, RefusesRepeatedKeys) {
  const std::string_view keys[] = {"/a", "/b", "/a"};
  EXPECT_EQ(std::nullopt, searchPerfectHash(keys));
}

TEST(PerfectHashSearch, EmptyKeyListGivesEmptyMap) {
  const auto layout = searchPerfectHash({});
  ASSERT_TRUE(layout);
  EXPECT_TRUE(layout->displacements.empty());
  EXPECT_TRUE(layout->slotKeys.empty());
}

}  // namespace
}  // namespace zevrin::content
