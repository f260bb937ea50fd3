/*
 * Exercises a content store built from compressed entries: what a lookup returns for stored,
 * unknown and undecodable paths, and which script hashes a page gets. Fixtures are built either
 * from plain bytes or, through fromStreams, from compressed streams given directly, so broken
 * streams can be put in. A found entry, even one of zero bytes, must stay distinct from an absent
 * one, which is std::nullopt.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/content/content_store.h"
#include "tests/unit/fixtures/content/fixture_store.h"

namespace zevrin::content {
namespace {

using testing::brotliCompress;
using testing::bytesOf;
using testing::FixtureStore;

TEST(ContentStore, LookupDecompressesEachEntry) {
  std::string large;
  // Gives 208,890 bytes of text, so decompression is tried on far more output than the five bytes
  // of "alpha".
  for (int i = 0; i < 20000; ++i) large += "line " + std::to_string(i) + "\n";
  const FixtureStore fixture({{"/a.txt", bytesOf("alpha")}, {"/empty", {}}, {"/large.txt", bytesOf(large)}});
  EXPECT_EQ(bytesOf("alpha"), fixture.store().lookup("/a.txt"));
  EXPECT_EQ(std::vector<std::uint8_t>{}, fixture.store().lookup("/empty"));
  EXPECT_EQ(bytesOf(large), fixture.store().lookup("/large.txt"));
}

TEST(ContentStore, MissingKeysAreAbsent) {
  const FixtureStore fixture({{"/a.txt", bytesOf("alpha")}, {"/b.txt", bytesOf("beta")}});
  // Keys match exactly: no leading slash is added, case is not folded and a trailing slash is not
  // dropped.
  for (const char* key : {"/c.txt", "a.txt", "/A.TXT", "/a.txt/", "", "/"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(std::nullopt, fixture.store().lookup(key));
  }
}

TEST(ContentStore, StreamThatFailsToDecodeCountsAsAbsent) {
  const auto good = brotliCompress(bytesOf("some text that compresses, some text that compresses"));
  const std::vector<std::uint8_t> truncated(good.begin(), good.end() - 1);
  auto trailing = good;
  // A complete stream followed by one extra byte must fail too, so decoding has to use up the
  // whole input. An input of no bytes, as in "/nothing", is no valid stream either.
  trailing.push_back(0);
  const auto corrupt = bytesOf("\xFF\xFF\xFF\xFF not brotli at all");
  const auto store = FixtureStore::fromStreams(
      {{"/good", good}, {"/truncated", truncated}, {"/trailing", trailing}, {"/corrupt", corrupt}, {"/nothing", {}}});
  EXPECT_TRUE(store.store().lookup("/good"));
  EXPECT_EQ(std::nullopt, store.store().lookup("/truncated"));
  EXPECT_EQ(std::nullopt, store.store().lookup("/trailing"));
  EXPECT_EQ(std::nullopt, store.store().lookup("/corrupt"));
  EXPECT_EQ(std::nullopt, store.store().lookup("/nothing"));
}

TEST(ContentStore, EmptyTableHoldsNothing) {
  const Store empty(ContentTable{}, {}, PageHashTable{});
  EXPECT_EQ(std::nullopt, empty.lookup("/index.html"));
  EXPECT_TRUE(empty.scriptHashesFor("/index.html").empty());
}

TEST(ContentStore, ScriptHashesForAPageAppendItsOwnEntries) {
  const std::vector<CspHash> shared = {{CspHashKind::Script, "'sha256-shared1'"},
                                       {CspHashKind::Script, "'sha256-shared2'"}};
  const FixtureStore fixture({{"/index.html", bytesOf("<p>x</p>")}}, shared,
                             {{"/index.html", {{CspHashKind::Style, "'sha256-own'"}}}});
  // Vectors compare in order, so the shared hashes must come first and the page's own after them.
  // A page without entries of its own gets just the shared ones.
  std::vector<CspHash> forIndex = shared;
  forIndex.push_back({CspHashKind::Style, "'sha256-own'"});
  EXPECT_EQ(forIndex, fixture.store().scriptHashesFor("/index.html"));
  EXPECT_EQ(shared, fixture.store().scriptHashesFor("/other.html"));
}

}  // namespace
}  // namespace zevrin::content
