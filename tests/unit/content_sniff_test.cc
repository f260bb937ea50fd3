/*
 * Checks how sniffContentType derives a MIME type from a body's bytes alone, with no file name or
 * URL to help it. Table-driven tests pass short literal bodies through one helper and compare the
 * optional result, where nullopt means that nothing matched. Near misses sit beside the matches,
 * so loosening a rule fails as surely as dropping one. The last tests run the same function over
 * real files from the source tree, which catches a signature that claims ordinary page content by
 * accident.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/content/sniff.h"
#include "tests/unit/fixtures/content/fixture_store.h"
#include "tests/unit/fixtures/source_file.h"

namespace zevrin::content {
namespace {

using testing::bytesOf;
using zevrin::testing::readSourceFile;

using namespace std::string_view_literals;

std::optional<std::string_view> sniff(std::string_view body) { return sniffContentType(bytesOf(body)); }

// One row of a table: the body to sniff and the exact answer, with nullopt for a body that must
// stay unrecognised.
struct SniffCase {
  std::string_view body;
  std::optional<std::string_view> expected;
};

TEST(Sniff, RecognisesRequiredSignatures) {
  // The sv suffix matters here: a plain literal converts to a view that ends at its first NUL, so
  // "\0asm" would become an empty body. Some literals are split because a hex escape takes in
  // every hex digit after it: "\x7FELF" would read the E and F-like letters as part of the escape,
  // as would "\x1C" followed by the f of "ftyp".
  const SniffCase cases[] = {
      {"\x89PNG"sv, "image/png"},
      {"\x89PNG\r\n\x1A\n\0\0\0\rIHDR"sv, "image/png"},
      {"\x89PN"sv, std::nullopt},  // too short
      {"\x89png"sv, std::nullopt},
      {"RIFF\x1E\0\0\0WEBPVP8L"sv, "image/webp"},
      {"xxxxxxxxWEBP"sv, "image/webp"},  // bytes 8..11 decide
      {"xxxxxxxxWEB"sv, std::nullopt},
      {"RIFF\x1E\0\0\0WAVEfmt "sv, "audio/x-wav"},
      {"\xFF\xD8\xFF\xE0"sv, "image/jpeg"},
      {"GIF89a"sv, "image/gif"},
      {"II*\0\x10\0\0\0CR\x02\0"sv, "image/x-canon-cr2"},  // before plain TIFF
      {"II*\0\x08\0\0\0"sv, "image/tiff"},
      {"\0\0\0\x1C"
       "ftypavif"sv,
       "image/avif"},
      {"\0\0\0\x18"
       "ftypisom"sv,
       "video/mp4"},
      {"OggS\0\x02\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0OpusHead"sv, "audio/opus"},
      {"OggS\0\x02"sv, "audio/ogg"},
      {"\xFF\xF1\x50\x80"sv, "audio/aac"},
      {"\xFF\xF9\x50\x80"sv, "audio/aac"},
      {"\xFF\xF3\x50\x80"sv, "audio/mpeg"},
      {"PK\x03\x04"sv, "application/zip"},
      {"%PDF-1.7"sv, "application/pdf"},
      {"wOF2"sv, "font/woff2"},
      {"\x7F"
       "ELF\x02"sv,
       "application/x-executable"},
      {"\xCF\xFA\xED\xFE"sv, "application/x-mach-binary"},
      {"\0asm\x01\0\0\0"sv, "application/wasm"},
      {"#!/bin/sh\n"sv, "text/x-shellscript"},
      {"#!AMR\n"sv, "audio/amr"},  // a binary signature beats the shell opening
      {""sv, std::nullopt},
      {"body { color: red; }"sv, std::nullopt},
      {"(function () {})();"sv, std::nullopt},
      {"@charset \"UTF-8\";/*!"sv, std::nullopt},
  };
  for (const SniffCase& c : cases) {
    // Names the failing row; the loop goes on after a mismatch, so one run reports every bad row.
    SCOPED_TRACE(::testing::PrintToString(std::string(c.body)));
    EXPECT_EQ(c.expected, sniff(c.body));
  }
}

TEST(Sniff, TarHeaderIsFoundAtItsOffset) {
  std::string tar(512, '\0');
  // "ustar" fills bytes 257 to 261, so 262 bytes are needed. The 261-byte prefix below ends at
  // index 260, loses the "r" and must not match.
  tar.replace(257, 5, "ustar");
  EXPECT_EQ("application/x-tar", sniff(tar));
  EXPECT_EQ(std::nullopt, sniff(tar.substr(0, 261)));
}

TEST(Sniff, HtmlOpenings) {
  // "<br>" cannot match through "<b", since the byte after that opening is "r", neither a space
  // nor ">".
  const SniffCase cases[] = {
      {"<!DOCTYPE html>", "text/html"},
      {"<!doctype HTML>", "text/html"},
      {"<!DOCTYPE html PUBLIC", "text/html"},
      {"<html>", "text/html"},
      {"<HtMl lang=\"si\">", "text/html"},
      {"<head>", "text/html"},
      {"<script>", "text/html"},
      {"<iframe ", "text/html"},
      {"<h1>", "text/html"},
      {"<div>", "text/html"},
      {"<font>", "text/html"},
      {"<table>", "text/html"},
      {"<a href=x>", "text/html"},
      {"<style>", "text/html"},
      {"<title>", "text/html"},
      {"<b>", "text/html"},
      {"<body>", "text/html"},
      {"<br>", "text/html"},
      {"<p>", "text/html"},
      {"<!-- note -->", "text/html"},
      {"<!-->", "text/html"},
      {" \t\n\f\r<html>", "text/html"},  // leading white space is skipped
      {"\v<html>", std::nullopt},        // vertical tab is not white space here
      {"<html", std::nullopt},           // needs a byte after the opening
      {"<html\t>", std::nullopt},        // that byte must be a space or ">"
      {"<htmlx>", std::nullopt},
      {"<abbr>", std::nullopt},
      {"<h2>", std::nullopt},
      {"<span>", std::nullopt},
      {"<!DOCTYPE svg>", std::nullopt},
      {"x<html>", std::nullopt},
      {"\xEF\xBB\xBF<html>", std::nullopt},  // a byte-order mark is not skipped for HTML
  };
  for (const SniffCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.body)));
    EXPECT_EQ(c.expected, sniff(c.body));
  }
}

TEST(Sniff, XmlOpenings) {
  // Unlike the HTML openings, "<?xml" is case-sensitive and needs no byte after it. White space
  // and whole byte-order marks may alternate before it, but a mark cut to two bytes is not
  // skipped.
  const SniffCase cases[] = {
      {"<?xml version=\"1.0\"?>", "text/xml"},
      {"\xEF\xBB\xBF<?xml version=\"1.0\"?>", "text/xml"},
      {"  \n\xEF\xBB\xBF \xEF\xBB\xBF<?xml", "text/xml"},
      {"\r\n<?xml", "text/xml"},
      {"<?XML", std::nullopt},
      {"<?xm", std::nullopt},
      {"\xEF\xBB<?xml", std::nullopt},
      {"<svg xmlns=\"http://www.w3.org/2000/svg\"/>", std::nullopt},
  };
  for (const SniffCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.body)));
    EXPECT_EQ(c.expected, sniff(c.body));
  }
}

// Changing the number of signatures means updating this count too.
TEST(Sniff, TableHoldsNinetyThreeSignatures) { EXPECT_EQ(93u, sniffSignatureCount()); }

TEST(Sniff, PackagedStyleSheetsAndScriptsSniffAsNothing) {
  for (const char* path : {"ui/css/styles.css", "ui/css/bootstrap.min.css", "ui/js/app.js", "ui/js/init.js"}) {
    SCOPED_TRACE(path);
    const auto bytes = readSourceFile(path);
    // An empty body also sniffs as nothing, so without this an empty file would pass unnoticed.
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(std::nullopt, sniffContentType(bytes));
  }
}

TEST(Sniff, PackagedPageAndImagesSniffAsTheirTypes) {
  // A nullopt result compares unequal to any text, so an empty body fails here without a separate
  // check.
  EXPECT_EQ("text/html", sniffContentType(readSourceFile("ui/index.html")));
  EXPECT_EQ("image/png", sniffContentType(readSourceFile("ui/img/icons/icon.png")));
  EXPECT_EQ("image/webp", sniffContentType(readSourceFile("ui/img/icons/16x16.webp")));
  EXPECT_EQ("image/webp", sniffContentType(readSourceFile("ui/img/icons/32x32.webp")));
}

}  // namespace
}  // namespace zevrin::content
