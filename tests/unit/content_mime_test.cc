/*
 * Checks the choice of a MIME type, first from the path alone and then from the leading bytes
 * together with the path. Expected values are written out as literals, so a change to the
 * extension table or to which source wins fails here.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/content/mime.h"
#include "tests/unit/fixtures/content/fixture_store.h"

namespace zevrin::content {
namespace {

using testing::bytesOf;

TEST(MimeType, ExtensionTable) {
  const struct {
    std::string_view path;
    std::string_view expected;
  } cases[] = {
      {"a.css", "text/css"},
      {"a.less", "text/css"},
      {"a.sass", "text/css"},
      {"a.styl", "text/css"},
      {"a.csv", "text/csv"},
      {"a.html", "text/html"},
      {"a.ico", "image/vnd.microsoft.icon"},
      {"js/app.js", "text/javascript"},
      {"a.mjs", "text/javascript"},
      {"a.json", "application/json"},
      {"a.jsonld", "application/ld+json"},
      {"a.mp4", "video/mp4"},
      {"a.bin", "application/octet-stream"},
      {"a.rtf", "application/rtf"},
      {"a.svg", "image/svg+xml"},
      {"a.txt", "text/plain"},
      {"a.png", "text/html"},  // not in the table
      {"a.CSS", "text/html"},  // case-sensitive
      {"a.tar.gz", "text/html"},
      {"a.", "text/html"},  // empty extension
      {"css", "text/css"},  // no ".": the whole path is the extension
      {"index", "text/html"},
      {"", "text/html"},
      {"dir.css/file", "text/html"},  // text after the last "."
  };
  for (const auto& c : cases) {
    // EXPECT_EQ lets the loop go on after a mismatch, so the trace tells which path failed.
    SCOPED_TRACE(c.path);
    EXPECT_EQ(c.expected, mimeTypeForPath(c.path));
  }
}

TEST(MimeType, SniffedTypeWinsExceptForSvg) {
  const auto html = bytesOf("<!DOCTYPE html><html></html>");
  EXPECT_EQ("text/html", chooseMimeType(html, "nothing/here.css"));
  // An .svg path outranks even bytes recognised as HTML, while the .css path above loses to them.
  EXPECT_EQ("image/svg+xml", chooseMimeType(html, "picture.svg"));
  EXPECT_EQ("image/png", chooseMimeType(bytesOf("\x89PNG\r\n"), "img/icons/icon.png"));
  EXPECT_EQ("image/png", chooseMimeType(bytesOf("\x89PNG\r\n"), "icon.txt"));
  // These bytes match no known signature, so the path decides: .css gives text/css, and "styles",
  // with no entry, falls back to text/html.
  EXPECT_EQ("text/css", chooseMimeType(bytesOf("body{}"), "css/styles.css"));
  EXPECT_EQ("text/html", chooseMimeType(bytesOf("body{}"), "styles"));
  EXPECT_EQ("text/xml", chooseMimeType(bytesOf("<?xml version=\"1.0\"?>"), "feed.json"));
  EXPECT_EQ("image/svg+xml", chooseMimeType(bytesOf("<?xml version=\"1.0\"?>"), "a.svg"));
}

}  // namespace
}  // namespace zevrin::content
