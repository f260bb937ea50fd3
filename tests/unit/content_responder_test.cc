/*
 * Checks the answer serveRequest gives for a URL: status, headers and body. Most tests go through
 * the get helper, either against the packaged store, where bodies are compared with the files in
 * the source tree, or against small fixture stores that isolate one lookup rule. Together they pin
 * the path from URL to file: the origin is stripped, the path is cleaned and decoded, the store is
 * tried with fallbacks, and the start page is the last resort before a 500.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/content/packaged_files.h"
#include "host/content/packaged_store.h"
#include "host/content/responder.h"
#include "host/content/scheme.h"
#include "tests/unit/fixtures/content/fixture_store.h"
#include "tests/unit/fixtures/source_file.h"

namespace zevrin::content {
namespace {

using testing::bytesOf;
using testing::FixtureStore;
using zevrin::testing::readSourceFile;

constexpr std::string_view kOrigin = "app://localhost";

// Sends a request without headers or body; the origin is fixed to kOrigin, so a test of another
// origin has to call serveRequest itself.
Response get(const Store& store, std::string url, std::string method = "GET") {
  Request request;
  request.url = std::move(url);
  request.method = std::move(method);
  return serveRequest(store, request, kOrigin);
}

// The headers of a 200 answer, in the order the comparisons expect. The 500 answer lists the same
// two names the other way round.
HeaderList okHeaders(std::string_view type) {
  return {{"access-control-allow-origin", "app://localhost"}, {"content-type", std::string(type)}};
}

struct ServedFile {
  std::string_view url;
  std::string_view file;  // under the source tree
  std::string_view type;
};

constexpr std::string_view kIndex = "ui/index.html";
constexpr std::string_view kApp = "ui/js/app.js";

// For "/js/app.js?v=2#top" after the origin, the cut leaves "/js/app.js", dropping the first
// character leaves "js/app.js", and the store is asked for "/js/app.js". A path that finds nothing
// still gets status 200 with the start page, so a wrong path shows up in the body and not in the
// status.
TEST(Responder, AnswersFromThePackagedStore) {
  const ServedFile cases[] = {
      // The start page, however the root is spelled.
      {"app://localhost", kIndex, "text/html"},
      {"app://localhost/", kIndex, "text/html"},
      {"app://localhost/index.html", kIndex, "text/html"},
      {"app://localhost/index", kIndex, "text/html"},  // from "/index.html"
      {"app://localhost/index.html/", kIndex, "text/html"},
      {"app://localhost/?page=2", kIndex, "text/html"},
      {"app://localhost#top", kIndex, "text/html"},
      // Query and fragment are cut at the first "?" or "#".
      {"app://localhost/js/app.js?v=2#top", kApp, "text/javascript"},
      {"app://localhost/js/app.js#top?v=2", kApp, "text/javascript"},
      {"app://localhost/js/app.js?", kApp, "text/javascript"},
      {"app://localhost/js/app.js?/x.css", kApp, "text/javascript"},
      // One trailing "/" is dropped, not two.
      {"app://localhost/js/app.js/", kApp, "text/javascript"},
      {"app://localhost/js/app.js//", kIndex, "text/html"},
      // Percent-decoding, and a first character that already was "/".
      {"app://localhost/js%2Fapp%2ejs", kApp, "text/javascript"},
      {"app://localhost/js%2fapp%2Ejs", kApp, "text/javascript"},
      {"app://localhost/%6As/app.js", kApp, "text/javascript"},
      {"app://localhost//js/app.js", kApp, "text/javascript"},
      {"app://localhost/%2Fjs/app.js", kApp, "text/javascript"},
      {"app://localhost%2Fjs/app.js", kApp, "text/javascript"},
      {"app://localhost/js/app.js%3Fv=2", kIndex, "text/html"},  // an encoded "?" is no cut
      // The first character is dropped whole, however many bytes it has.
      {"app://localhost\xE0\xB6\xBB/js/app.js", kApp, "text/javascript"},
      {"app://localhost%FF/js/app.js", kApp, "text/javascript"},
      {"app://localhost%E0%B6%BB/js/app.js", kApp, "text/javascript"},
      // No normalisation: case, dot segments and doubled slashes stay.
      {"app://localhost/JS/APP.JS", kIndex, "text/html"},
      {"app://localhost/js/../js/app.js", kIndex, "text/html"},
      {"app://localhost/./js/app.js", kIndex, "text/html"},
      {"app://localhost/js//app.js", kIndex, "text/html"},
      {"app://localhost/js/app", kIndex, "text/html"},
      {"app://localhost/css", kIndex, "text/html"},
      // Unknown paths get the start page; it sniffs as HTML before the extension counts.
      {"app://localhost/nothing/here.css", kIndex, "text/html"},
      {"app://localhost/nothing/here.js", kIndex, "text/html"},
      {"app://localhost/picture.svg", kIndex, "image/svg+xml"},  // no sniffing for ".svg"
      {"app://localhost/picture.svg?x=1", kIndex, "image/svg+xml"},
      {"app://localhost/%", kIndex, "text/html"},
      {"app://localhost/%zz", kIndex, "text/html"},
      {"app://localhost/js/app.js%4", kIndex, "text/html"},
      // Anything outside the origin has an empty path.
      {"app://otherhost/js/app.js", kIndex, "text/html"},
      {"APP://localhost/js/app.js", kIndex, "text/html"},
      {"https://localhost/js/app.js", kIndex, "text/html"},
      {"app:/localhost/js/app.js", kIndex, "text/html"},
      {"", kIndex, "text/html"},
      {"app://localhostjs/app.js", kIndex, "text/html"},  // "s/app.js" after the drop
  };
  for (const ServedFile& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.url)));
    const Response response = get(packagedStore(), std::string(c.url));
    EXPECT_EQ(200u, response.status);
    // The type follows the requested path as well as the bytes: "/picture.svg" gets the start
    // page's body but is labelled as SVG.
    EXPECT_EQ(okHeaders(c.type), response.headers);
    // The expected bytes come from the source tree, so this also shows that the stored copy
    // unpacks to the original file.
    EXPECT_EQ(readSourceFile(std::string(c.file)), response.body);
  }
}

// The type a page file of each kind is served with.
std::string_view typeOfPageFile(std::string_view key) {
  constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {".html", "text/html"}, {".css", "text/css"},    {".js", "text/javascript"},
      {".png", "image/png"},  {".webp", "image/webp"},
  };
  // The extensions include the dot and are matched at the end of the key, so "styles.css" cannot
  // match ".js".
  for (const auto& [extension, type] : kTypes) {
    if (key.ends_with(extension)) return type;
  }
  // A page file of a new kind fails the test here until its type is added. ADD_FAILURE does not
  // return, so an empty type is handed back and the header comparison fails as well.
  ADD_FAILURE() << "no type is written down here for " << key;
  return {};
}

TEST(Responder, ServesEveryPackagedFileUnderItsOwnPath) {
  for (const PackagedFile& file : kPackagedFiles) {
    SCOPED_TRACE(file.key);
    // Keys begin with "/", so origin and key join into a complete URL.
    const Response response = get(packagedStore(), std::string(kOrigin) + file.key);
    EXPECT_EQ(200u, response.status);
    EXPECT_EQ(okHeaders(typeOfPageFile(file.key)), response.headers);
    EXPECT_EQ(readSourceFile(file.path), response.body);
  }
}

TEST(Responder, MethodHeadersAndBodyPlayNoPart) {
  // This local hides the get helper for the rest of the test, so the requests below call
  // serveRequest directly.
  const Response get = serveRequest(packagedStore(), {"app://localhost/css/styles.css", "GET", {}, {}}, kOrigin);
  for (const char* method : {"POST", "PUT", "DELETE", "OPTIONS", "HEAD", "BREW"}) {
    SCOPED_TRACE(method);
    // The Range header asks for two bytes, yet the answer must stay the full file with status 200.
    const Response other = serveRequest(packagedStore(),
                                        {"app://localhost/css/styles.css",
                                         method,
                                         {{"Content-Type", "application/json"}, {"Range", "bytes=0-1"}},
                                         bytesOf("{\"a\":1}")},
                                        kOrigin);
    EXPECT_EQ(get.status, other.status);
    EXPECT_EQ(get.headers, other.headers);
    EXPECT_EQ(get.body, other.body);
  }
  EXPECT_EQ(okHeaders("text/css"), get.headers);
}

TEST(Responder, PackagedContentOriginConstant) {
  EXPECT_EQ("app", kContentScheme);
  // The other tests spell the origin out, so this ties their literal to the constant the program
  // uses.
  EXPECT_EQ(kOrigin, kContentOrigin);
}

TEST(Responder, HtmlAndDirectoryIndexFallbacks) {
  const FixtureStore fixture({{"/index.html", bytesOf("<!DOCTYPE html><p>home</p>")},
                              {"/about.html", bytesOf("<p>about</p>")},
                              {"/docs/index.html", bytesOf("<p>docs</p>")}});
  // There is no "/about", so ".html" is added and "/about.html" is found.
  EXPECT_EQ(bytesOf("<p>about</p>"), get(fixture.store(), "app://localhost/about").body);
  // Neither "/docs" nor "/docs.html" exists, so "/index.html" is appended to the path.
  EXPECT_EQ(bytesOf("<p>docs</p>"), get(fixture.store(), "app://localhost/docs").body);
  EXPECT_EQ(bytesOf("<p>docs</p>"), get(fixture.store(), "app://localhost/docs/").body);
  EXPECT_EQ(bytesOf("<p>docs</p>"), get(fixture.store(), "app://localhost/docs/index").body);
  // One "/" is left after the drop, and no name built on "docs/" is in this store, so the start
  // page answers.
  EXPECT_EQ(bytesOf("<!DOCTYPE html><p>home</p>"), get(fixture.store(), "app://localhost/docs//").body);
}

TEST(Responder, PathItselfComesBeforeItsFallbacks) {
  const FixtureStore fixture({{"/index.html", bytesOf("<!DOCTYPE html><p>home</p>")},
                              {"/docs.html", bytesOf("<p>docs page</p>")},
                              {"/docs/index.html", bytesOf("<p>docs index</p>")},
                              {"/docs", bytesOf("a file called docs")}});
  // All three candidates exist. The trailing "/" is gone before the lookup, so the file "/docs"
  // wins over the directory index.
  const Response docs = get(fixture.store(), "app://localhost/docs/");
  EXPECT_EQ(bytesOf("a file called docs"), docs.body);
  EXPECT_EQ(okHeaders("text/html"), docs.headers);  // "docs" has no "." and is not in the table
  const FixtureStore withoutFile({{"/index.html", bytesOf("<!DOCTYPE html><p>home</p>")},
                                  {"/docs.html", bytesOf("<p>docs page</p>")},
                                  {"/docs/index.html", bytesOf("<p>docs index</p>")}});
  // Without the exact file, "/docs.html" is tried before "/docs/index.html".
  EXPECT_EQ(bytesOf("<p>docs page</p>"), get(withoutFile.store(), "app://localhost/docs").body);
}

TEST(Responder, PagesAreServedAsLossyUtf8AndOtherFilesAsTheyAre) {
  // FF never occurs in UTF-8, and C3 needs a continuation byte but meets "<". That makes two
  // invalid bytes, hence two replacement characters in the HTML answers.
  const std::string invalid = "<p>\xFF\xC3</p>";
  const FixtureStore fixture({{"/index.html", bytesOf("<!DOCTYPE html>")},
                              {"/bad.html", bytesOf(invalid)},
                              {"/bad.css", bytesOf(invalid)},
                              {"/good.html", bytesOf("<p>\xE0\xB6\xBB\xE0\xB7\x94</p>")}});
  EXPECT_EQ(bytesOf("<p>\xEF\xBF\xBD\xEF\xBF\xBD</p>"), get(fixture.store(), "app://localhost/bad.html").body);
  // "/bad" reaches "/bad.html" through the fallback, so the conversion cannot hang on the URL
  // ending in ".html".
  EXPECT_EQ(bytesOf("<p>\xEF\xBF\xBD\xEF\xBF\xBD</p>"), get(fixture.store(), "app://localhost/bad").body);
  EXPECT_EQ(bytesOf(invalid), get(fixture.store(), "app://localhost/bad.css").body);
  EXPECT_EQ(bytesOf("<p>\xE0\xB6\xBB\xE0\xB7\x94</p>"), get(fixture.store(), "app://localhost/good.html").body);
}

TEST(Responder, WithoutAStartPageTheAnswerIs500) {
  const FixtureStore fixture({{"/a.css", bytesOf("a{}")}});
  const struct {
    std::string_view url;
    std::string_view body;
  } cases[] = {
      {"app://localhost/missing.js", "asset not found: missing.js"},
      {"app://localhost/", "asset not found: index.html"},
      {"app://localhost", "asset not found: index.html"},
      {"app://elsewhere/a.css", "asset not found: index.html"},
      {"app://localhost%FF", "asset not found: "},  // U+FFFD was the first character
      {"app://localhost/%FF", "asset not found: \xEF\xBF\xBD"},
      {"app://localhost/x%FFy", "asset not found: x\xEF\xBF\xBDy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.url)));
    const Response response = get(fixture.store(), std::string(c.url));
    EXPECT_EQ(500u, response.status);
    EXPECT_EQ((HeaderList{{"content-type", "text/plain"}, {"access-control-allow-origin", "app://localhost"}}),
              response.headers);
    EXPECT_EQ(bytesOf(c.body), response.body);
  }
  // A file that is in the store is served normally even though there is no start page.
  EXPECT_EQ(200u, get(fixture.store(), "app://localhost/a.css").status);
}

TEST(Responder, StartPageThatFailsToDecodeIsMissingToo) {
  // The bytes go in as the stored stream itself, and they do not decode. The entry exists, but the
  // answer must match that of a store without a start page.
  const auto fixture = FixtureStore::fromStreams({{"/index.html", bytesOf("\xFF\xFF\xFF\xFF")}});
  const Response response = get(fixture.store(), "app://localhost/");
  EXPECT_EQ(500u, response.status);
  EXPECT_EQ(bytesOf("asset not found: index.html"), response.body);
}

TEST(Responder, OriginParameterIsTheOneAnswered) {
  Request request;
  request.url = "app://example/js/app.js";
  // The origin passed in does two jobs: it is the prefix taken off the URL and the value of the
  // access-control header. With kOrigin here, the path would count as empty and the start page
  // would answer.
  const Response response = serveRequest(packagedStore(), request, "app://example");
  EXPECT_EQ((HeaderList{{"access-control-allow-origin", "app://example"}, {"content-type", "text/javascript"}}),
            response.headers);
  EXPECT_EQ(readSourceFile(std::string(kApp)), response.body);
}

}  // namespace
}  // namespace zevrin::content
