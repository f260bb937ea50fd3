#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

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

}  // namespace
}  // namespace zevrin::content
