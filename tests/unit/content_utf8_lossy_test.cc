#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "host/content/utf8_lossy.h"

namespace zevrin::content {
namespace {

const std::string kFffd = "\xEF\xBF\xBD";

std::string lossy(std::string_view bytes) {
  return utf8Lossy(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::string fffd(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += kFffd;
  return out;
}

TEST(Utf8Lossy, ReplacesEachMaximalSubpart) {
  const struct {
    std::string_view input;
    std::string expected;
  } cases[] = {
      {"", ""},
      {"plain ascii", "plain ascii"},
      {"\xC2\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC2\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"\xEF\xBF\xBF", "\xEF\xBF\xBF"},          // U+FFFF is a valid scalar
      {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},  // U+10FFFF, the last one
      // Lone continuation bytes and bytes that start nothing: one each.
      {"\x80", fffd(1)},
      {"\xBF\x80", fffd(2)},
      {"\xC0", fffd(1)},
      {"\xC1\xBF", fffd(2)},
      {"\xF5\x80\x80\x80", fffd(4)},
      {"\xFF", fffd(1)},
      {"a\xFE"
       "b",
       "a" + fffd(1) + "b"},
      // Truncated sequences: the whole incomplete prefix is one replacement.
      {"\xC3", fffd(1)},
      {"\xE2\x82", fffd(1)},
      {"\xF0\x9F\x98", fffd(1)},
      {"\xE2\x82"
       "a",
       fffd(1) + "a"},
      {"\xF0\x9F\x98"
       "\xC2\xA9",
       fffd(1) + "\xC2\xA9"},
      {"\xE2\x82\xE2\x82\xAC", fffd(1) + "\xE2\x82\xAC"},
      // Overlongs: the lead cannot be followed by that byte, so each byte counts.
      {"\xC0\xAF", fffd(2)},
      {"\xE0\x80\xAF", fffd(3)},
      {"\xE0\x9F\xBF", fffd(3)},
      {"\xF0\x80\x80\xAF", fffd(4)},
      {"\xF0\x8F\xBF\xBF", fffd(4)},
      // Surrogates D800..DFFF.
      {"\xED\xA0\x80", fffd(3)},
      {"\xED\xBF\xBF", fffd(3)},
      {"\xED\x9F\xBF", "\xED\x9F\xBF"},  // U+D7FF is fine
      // Beyond U+10FFFF.
      {"\xF4\x90\x80\x80", fffd(4)},
      // The example of the WHATWG Encoding standard and Unicode 3.9.
      {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64", "a" + fffd(3) + "b" + fffd(1) + "c" + fffd(2) + "d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.input)));
    EXPECT_EQ(c.expected, lossy(c.input));
  }
}

TEST(Utf8Lossy, ValidPrefixStopsAtFirstIllFormedByte) {
  const std::string_view text = "ab\xC3\xA9\xE2\x82x";
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  EXPECT_EQ(4u, validUtf8Prefix(bytes));
  EXPECT_EQ(0u, validUtf8Prefix({}));
}

TEST(Utf8Lossy, FirstCharacterLengthCountsWholeCharacters) {
  EXPECT_EQ(0u, firstCharacterLength(""));
  EXPECT_EQ(1u, firstCharacterLength("/x"));
  EXPECT_EQ(2u, firstCharacterLength("\xC3\xA9x"));
  EXPECT_EQ(3u, firstCharacterLength("\xEF\xBF\xBDx"));
  EXPECT_EQ(4u, firstCharacterLength("\xF0\x9F\x98\x80"));
}

}  // namespace
}  // namespace zevrin::content
