/*
 * Checks z85Encode, which turns every four bytes into five base-85 characters and gives an empty
 * string for a length that is no multiple of four.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/z85.h"

namespace platform {
namespace {

struct Z85Case {
  std::vector<std::uint8_t> bytes;
  std::string text;
};

TEST(Z85, EncodesKnownWords) {
  // Each group is read as one number, most significant byte first: a last byte of 84 fits the last
  // digit, "#", while 85 is 1 * 85 + 0 and gives "00010".
  const Z85Case cases[] = {
      {{}, ""},
      {{0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B}, "HelloWorld"},
      {{0x00, 0x00, 0x00, 0x00}, "00000"},
      {{0xFF, 0xFF, 0xFF, 0xFF}, "%nSc0"},
      {{0x00, 0x00, 0x00, 84}, "0000#"},  // last digit at its top
      {{0x00, 0x00, 0x00, 85}, "00010"},  // carries into the next digit
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, "009c61o!#m2NH?C3>iWS"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, z85Encode(c.bytes)) << c.text;
}

TEST(Z85, GivesFiveCharactersPerFourBytes) {
  for (std::size_t words = 0; words <= 5; ++words) {
    std::vector<std::uint8_t> bytes(words * 4, 0xA5);
    EXPECT_EQ(words * 5, z85Encode(bytes).size()) << words;
  }
  EXPECT_EQ(20u, z85Encode(std::vector<std::uint8_t>(16, 0x5A)).size());
}

TEST(Z85, RefusesLengthsThatAreNoMultipleOfFour) {
  // The refusal looks the same as the result for no bytes, so a caller who must tell them apart
  // has to check the length.
  for (std::size_t length : {1u, 2u, 3u, 5u, 6u, 7u, 15u, 17u}) {
    std::vector<std::uint8_t> bytes(length, 0x11);
    EXPECT_EQ("", z85Encode(bytes)) << length;
  }
}

}  // namespace
}  // namespace platform
