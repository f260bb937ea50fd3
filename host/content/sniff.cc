/*
 * Guesses a media type by comparing a body with a fixed table of signatures. sniffContentType
 * walks the table from the top and returns the type of the first entry that matches, so an entry's
 * position is part of its meaning. The entry's rule selects the test: plain entries compare one or
 * two byte patterns at fixed offsets, while HTML and XML openings go through scanners that skip
 * leading white space. Nothing is kept between calls.
 */
#include "host/content/sniff.h"

#include <array>
#include <cstddef>

namespace zevrin::content {
namespace {

using namespace std::string_view_literals;

// Bytes at a fixed offset; where `mask` is given (same length as `bytes`),
// only the bits it sets are compared.
struct BytePattern {
  std::size_t offset = 0;
  std::string_view bytes;
  // Left empty, it makes whole bytes count. Bits of `bytes` that the mask clears must be zero,
  // since only the body is masked before the comparison: an expected 0xF1 under mask 0xF6 could
  // never match.
  std::string_view mask = {};
};

// Only Bytes reads the patterns of a Signature; entries with another rule leave them empty. A new
// rule also needs its own case in the switch of matches.
enum class Rule { Bytes, HtmlOpening, XmlOpening, ShellOpening };

// A body matches when it matches `first` and, if given, `second`.
struct Signature {
  std::string_view type;
  Rule rule = Rule::Bytes;
  BytePattern first = {};
  BytePattern second = {};
};

constexpr Signature bytes(std::string_view type, BytePattern first, BytePattern second = {}) {
  return {type, Rule::Bytes, first, second};
}

// A ZIP local file header is 30 bytes long and is followed by the entry's name. When the first
// entry is an uncompressed "mimetype" without an extra field, its name and content stand side by
// side from offset 30, which is what the EPUB entry looks for.
constexpr std::string_view kZip = "PK\x03\x04"sv;
// This opening is shared by several formats; the four bytes at offset 8, after the length field,
// tell them apart, hence the second pattern in the entries that use it.
constexpr std::string_view kRiff = "RIFF"sv;

// Order matters where signatures overlap: the specific before the general
// (Canon raw before TIFF, ISO media brands before plain "ftyp", Debian
// packages before "ar" archives, OpenDocument and EPUB before ZIP).
constexpr std::array kSignatures = {
    // Images.
    bytes("image/jpeg", {0, "\xFF\xD8\xFF"sv}),
    bytes("image/png", {0, "\x89PNG"sv}),
    bytes("image/gif", {0, "GIF8"sv}),
    bytes("image/webp", {8, "WEBP"sv}),
    bytes("image/x-canon-cr2", {0, "II*\0"sv}, {8, "CR"sv}),
    bytes("image/tiff", {0, "II*\0"sv}),
    bytes("image/tiff", {0, "MM\0*"sv}),
    bytes("image/bmp", {0, "BM"sv}),
    bytes("image/vnd.ms-photo", {0, "II\xBC"sv}),
    bytes("image/vnd.adobe.photoshop", {0, "8BPS"sv}),
    bytes("image/vnd.microsoft.icon", {0, "\0\0\1\0"sv}),
    bytes("image/heif", {4, "ftypmif1"sv}),
    bytes("image/heic", {4, "ftypheic"sv}),
    bytes("image/heic", {4, "ftypheix"sv}),
    bytes("image/avif", {4, "ftypavif"sv}),
    bytes("image/jxl", {0, "\xFF\x0A"sv}),
    bytes("image/jxl", {0, "\0\0\0\x0CJXL \x0D\x0A\x87\x0A"sv}),
    bytes("image/jp2", {0, "\0\0\0\x0CjP  \x0D\x0A\x87\x0A"sv}),
    bytes("image/x-xcf", {0, "gimp xcf "sv}),
    bytes("image/x-icns", {0, "icns"sv}),
    bytes("image/ktx", {0, "\xABKTX 11\xBB\x0D\x0A\x1A\x0A"sv}),
    // Audio.
    bytes("audio/midi", {0, "MThd"sv}),
    bytes("audio/mpeg", {0, "ID3"sv}),
    bytes("audio/mpeg", {0, "\xFF\xFB"sv}),
    bytes("audio/mpeg", {0, "\xFF\xF3"sv}),
    bytes("audio/mpeg", {0, "\xFF\xF2"sv}),
    // ADTS frame sync with layer 00: FF F0, F1, F8 or F9.
    bytes("audio/aac", {0, "\xFF\xF0"sv, "\xFF\xF6"sv}),
    bytes("audio/opus", {0, "OggS"sv}, {28, "OpusHead"sv}),
    bytes("audio/ogg", {0, "OggS"sv}),
    bytes("audio/x-flac", {0, "fLaC"sv}),
    bytes("audio/x-wav", {0, kRiff}, {8, "WAVE"sv}),
    bytes("audio/x-aiff", {0, "FORM"sv}, {8, "AIFF"sv}),
    bytes("audio/amr", {0, "#!AMR"sv}),
    bytes("audio/x-m4a", {4, "ftypM4A "sv}),
    // Video.
    bytes("video/x-m4v", {4, "ftypM4V "sv}),
    bytes("video/quicktime", {4, "ftypqt  "sv}),
    bytes("video/3gpp", {4, "ftyp3gp"sv}),
    bytes("video/mp4", {4, "ftyp"sv}),
    bytes("video/quicktime", {4, "moov"sv}),
    bytes("video/webm", {0, "\x1A\x45\xDF\xA3"sv}),
    bytes("video/x-msvideo", {0, kRiff}, {8, "AVI "sv}),
    bytes("video/mpeg", {0, "\0\0\1\xBA"sv}),
    bytes("video/mpeg", {0, "\0\0\1\xB3"sv}),
    bytes("video/x-flv", {0, "FLV\x01"sv}),
    bytes("video/x-ms-asf", {0, "\x30\x26\xB2\x75\x8E\x66\xCF\x11"sv}),
    // Archives.
    bytes("application/epub+zip", {0, kZip}, {30, "mimetypeapplication/epub+zip"sv}),
    bytes("application/zip", {0, kZip}),
    bytes("application/zip", {0, "PK\x05\x06"sv}),
    bytes("application/zip", {0, "PK\x07\x08"sv}),
    bytes("application/x-tar", {257, "ustar"sv}),
    bytes("application/vnd.rar", {0, "Rar!\x1A\x07"sv}),
    bytes("application/gzip", {0, "\x1F\x8B\x08"sv}),
    bytes("application/x-bzip2", {0, "BZh"sv}),
    bytes("application/x-7z-compressed", {0, "7z\xBC\xAF\x27\x1C"sv}),
    bytes("application/x-xz", {0,
                               "\xFD"
                               "7zXZ\0"sv}),
    bytes("application/zstd", {0, "\x28\xB5\x2F\xFD"sv}),
    bytes("application/x-lz4", {0, "\x04\x22\x4D\x18"sv}),
    bytes("application/x-lzip", {0, "LZIP"sv}),
    bytes("application/x-compress", {0, "\x1F\x9D"sv}),
    bytes("application/x-compress", {0, "\x1F\xA0"sv}),
    bytes("application/vnd.ms-cab-compressed", {0, "MSCF"sv}),
    bytes("application/vnd.debian.binary-package", {0, "!<arch>\ndebian"sv}),
    bytes("application/x-archive", {0, "!<arch>\n"sv}),
    bytes("application/x-rpm", {0, "\xED\xAB\xEE\xDB"sv}),
    bytes("application/x-iso9660-image", {0x8001, "CD001"sv}),
    bytes("application/vnd.sqlite3", {0, "SQLite format 3\0"sv}),
    // Documents.
    bytes("application/pdf", {0, "%PDF-"sv}),
    bytes("application/postscript", {0, "%!PS-Adobe-"sv}),
    bytes("application/rtf", {0, "{\\rtf"sv}),
    bytes("application/vnd.oasis.opendocument.text", {0, kZip},
          {30, "mimetypeapplication/vnd.oasis.opendocument.text"sv}),
    bytes("application/vnd.oasis.opendocument.spreadsheet", {0, kZip},
          {30, "mimetypeapplication/vnd.oasis.opendocument.spreadsheet"sv}),
    bytes("application/vnd.oasis.opendocument.presentation", {0, kZip},
          {30, "mimetypeapplication/vnd.oasis.opendocument.presentation"sv}),
    bytes("application/x-ole-storage", {0, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv}),
    bytes("application/x-mobipocket-ebook", {60, "BOOKMOBI"sv}),
    // Fonts.
    bytes("font/woff", {0, "wOFF"sv}),
    bytes("font/woff2", {0, "wOF2"sv}),
    bytes("font/ttf", {0, "\0\1\0\0\0"sv}),
    bytes("font/otf", {0, "OTTO"sv}),
    bytes("font/collection", {0, "ttcf"sv}),
    bytes("application/vnd.ms-fontobject", {34, "LP"sv}),
    // Executables.
    bytes("application/wasm", {0, "\0asm"sv}),
    bytes("application/x-executable", {0,
                                       "\x7F"
                                       "ELF"sv}),
    bytes("application/vnd.microsoft.portable-executable", {0, "MZ"sv}),
    bytes("application/x-mach-binary", {0, "\xFE\xED\xFA"sv}, {3, "\xCE"sv, "\xFE"sv}),
    bytes("application/x-mach-binary", {0, "\xCE\xFA\xED\xFE"sv, "\xFE\xFF\xFF\xFF"sv}),
    bytes("application/java-vm", {0, "\xCA\xFE\xBA\xBE"sv}),
    bytes("application/vnd.android.dex", {0, "dex\n"sv}),
    bytes("application/x-llvm-bitcode", {0, "BC\xC0\xDE"sv}),
    bytes("application/x-shockwave-flash", {0, "FWS"sv}),
    bytes("application/x-shockwave-flash", {0, "CWS"sv}),
    // Text openings; these look past leading white space, so they come last.
    Signature{"text/html", Rule::HtmlOpening},
    Signature{"text/xml", Rule::XmlOpening},
    Signature{"text/x-shellscript", Rule::ShellOpening},
};

bool matches(std::span<const std::uint8_t> body, const BytePattern& pattern) {
  // An unset second pattern ends up here and matches any body, so signatures with one pattern need
  // no special case.
  if (pattern.bytes.empty()) return true;
  // The offset is compared first so that the unsigned subtraction cannot wrap around. For "ustar"
  // at offset 257, a body needs at least 262 bytes.
  if (body.size() < pattern.offset || body.size() - pattern.offset < pattern.bytes.size()) {
    return false;
  }
  for (std::size_t i = 0; i < pattern.bytes.size(); ++i) {
    const auto expected = static_cast<std::uint8_t>(pattern.bytes[i]);
    const auto mask = pattern.mask.empty() ? std::uint8_t{0xFF} : static_cast<std::uint8_t>(pattern.mask[i]);
    // For the AAC entry, a second byte of 0xF9 gives 0xF9 & 0xF6 = 0xF0 and matches, while 0xFB
    // gives 0xF2 and does not.
    if ((body[pattern.offset + i] & mask) != expected) return false;
  }
  return true;
}

// Vertical tab is not in the set, so a body that starts with one is not skipped over and fails the
// HTML and XML tests.
constexpr bool isHtmlSpace(std::uint8_t byte) {
  return byte == '\t' || byte == '\n' || byte == '\f' || byte == '\r' || byte == ' ';
}

// Changes ASCII letters only and ignores the locale; bytes of multi-byte UTF-8 characters pass
// through as they are.
constexpr std::uint8_t asciiUpper(std::uint8_t byte) {
  return byte >= 'a' && byte <= 'z' ? static_cast<std::uint8_t>(byte - ('a' - 'A')) : byte;
}

// Entries must be in upper case, because the body is converted to upper case before it is compared
// with them.
constexpr std::array kHtmlOpenings = {
    "<!DOCTYPE HTML"sv, "<HTML"sv, "<HEAD"sv,  "<SCRIPT"sv, "<IFRAME"sv, "<H1"sv,   "<DIV"sv, "<FONT"sv,
    "<TABLE"sv,         "<A"sv,    "<STYLE"sv, "<TITLE"sv,  "<B"sv,      "<BODY"sv, "<BR"sv,  "<P"sv,
    "<!--"sv,
};

// Takes "<!doctype html>" after any amount of white space: the 14 characters of the opening agree
// once in upper case, and the byte after them is ">".
bool hasHtmlOpening(std::span<const std::uint8_t> body) {
  std::size_t start = 0;
  while (start < body.size() && isHtmlSpace(body[start])) ++start;
  const auto rest = body.subspan(start);
  for (const std::string_view opening : kHtmlOpenings) {
    // Equal length is too short as well, since the byte after the opening is read below; a body of
    // just "<html" therefore does not match.
    if (rest.size() <= opening.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < opening.size() && same; ++i) {
      same = asciiUpper(rest[i]) == static_cast<std::uint8_t>(opening[i]);
    }
    const std::uint8_t after = rest[opening.size()];
    // The byte after the opening keeps short tags from matching longer names: "<article>" agrees
    // with "<A" but goes on with "r". It also lets "<body>" pass over "<B" and match "<BODY"
    // later, so the order of the list does not matter.
    if (same && (after == ' ' || after == '>')) return true;
  }
  return false;
}

bool hasXmlOpening(std::span<const std::uint8_t> body) {
  static constexpr std::string_view kBom = "\xEF\xBB\xBF"sv;
  std::size_t start = 0;
  // White space and byte order marks are skipped in any order and number. Each turn moves start
  // forward, and at the end of the body both tests fail, so the loop ends.
  for (;;) {
    if (start < body.size() && isHtmlSpace(body[start])) {
      ++start;
    } else if (matches(body, {start, kBom})) {
      start += kBom.size();
    } else {
      break;
    }
  }
  // Unlike the tag names, this is compared as is, so "<?XML" does not match.
  return matches(body, {start, "<?xml"sv});
}

bool matches(std::span<const std::uint8_t> body, const Signature& signature) {
  switch (signature.rule) {
    case Rule::Bytes:
      return matches(body, signature.first) && matches(body, signature.second);
    case Rule::HtmlOpening:
      return hasHtmlOpening(body);
    case Rule::XmlOpening:
      return hasXmlOpening(body);
    case Rule::ShellOpening:
      // Anchored at offset 0 with no white space skipped. An AMR body also begins with "#!", so
      // its entry has to stay ahead of this one in the table.
      return matches(body, {0, "#!"sv});
  }
  // Reached only if the rule holds a value outside the enumeration. Having no default above lets
  // compilers warn when a new rule lacks a case.
  return false;
}

}  // namespace

// The returned view points into a string literal of the table and stays valid for the whole
// process. An empty body gives no type, because each entry requires at least one byte.
std::optional<std::string_view> sniffContentType(std::span<const std::uint8_t> body) {
  for (const Signature& signature : kSignatures) {
    if (matches(body, signature)) return signature.type;
  }
  return std::nullopt;
}

// Counts table entries, not distinct types: "image/tiff" has two entries and adds two.
std::size_t sniffSignatureCount() { return kSignatures.size(); }

}  // namespace zevrin::content
