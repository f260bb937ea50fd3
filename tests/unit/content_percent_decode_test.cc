/*
 * Checks percentDecodeLossy on pairs of input and expected text. The first test covers escapes
 * that decode and malformed ones that stay as typed. The second covers decoded bytes that are not
 * valid UTF-8, which come back as U+FFFD.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "host/content/percent_decode.h"

namespace zevrin::content {
namespace {

struct DecodeCase {
  std::string_view input;
  std::string_view expected;
};

// U+FFFD, the replacement character, in UTF-8.
const std::string kReplacement = "\xEF\xBF\xBD";

TEST(PercentDecode, DecodesAndLeavesMalformedEscapes) {
  const DecodeCase cases[] = {
      {"", ""},
      {"/js/app.js", "/js/app.js"},
      {"/js%2Fapp%2ejs", "/js/app.js"},
      {"%2f%2F", "//"},
      {"%41%61", "Aa"},
      {"%", "%"},
      {"%4", "%4"},
      {"/a%4", "/a%4"},
      {"%zz", "%zz"},
      {"%4z", "%4z"},
      {"%z4", "%z4"},
      {"%%41", "%A"},
      {"%2541", "%41"},  // decoded once only
      {"100%", "100%"},
      {"a%20b", "a b"},
      {"%00", std::string_view("\0", 1)},
      {"%E0%B6%BB%E0%B7%94", "\xE0\xB6\xBB\xE0\xB7\x94"},  // "රු"
      {"\xE0\xB6\xBB", "\xE0\xB6\xBB"},                    // raw UTF-8 passes
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(c.expected, percentDecodeLossy(c.input));
  }
}

TEST(PercentDecode, InvalidDecodedBytesBecomeReplacementCharacters) {
  EXPECT_EQ(kReplacement, percentDecodeLossy("%FF"));
  // C3 opens a two-byte sequence that "b" cannot continue, so the lone lead byte is replaced and
  // "b" is kept.
  EXPECT_EQ("a" + kReplacement + "b", percentDecodeLossy("a%C3b"));
  EXPECT_EQ(kReplacement + kReplacement, percentDecodeLossy("%C0%AF"));             // overlong "/"
  EXPECT_EQ(kReplacement + kReplacement + kReplacement, percentDecodeLossy("%ED%A0%80"));  // surrogate
  EXPECT_EQ("\xC3\xA9", percentDecodeLossy("%C3%A9"));
  // Validity is judged on the joined bytes after decoding, so an escaped lead byte may be
  // completed by a raw one.
  EXPECT_EQ("\xC3\xA9", percentDecodeLossy("%C3\xA9"));  // half escaped, half raw
}

}  // namespace
}  // namespace zevrin::content
