/*
 * Parses a semantic version by cutting it from the right: build, then pre-release, then the three
 * numbers. Each piece is checked as it is cut off, and the first bad one ends the parse with
 * nothing.
 */
#include <charconv>
#include <string_view>

#include "platform/semver.h"

namespace platform {
namespace {

bool isAlnumOrHyphen(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// A numeric part: digits only, no leading zero unless it is "0".
std::optional<std::uint64_t> parseNumber(std::string_view text) {
  if (text.empty() || (text.size() > 1 && text.front() == '0')) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops without an error at the first non-digit, so "1x" is caught by `end`; a number
  // too large for 64 bits is caught by `error`.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Dot-separated identifiers, none empty, each of [0-9A-Za-z-].
bool validIdentifiers(std::string_view text) {
  if (text.empty()) return false;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = text.find('.', start);
    std::string_view part = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
    // Covers "a..b" and also a trailing dot, after which `start` equals the size and the last part
    // is empty.
    if (part.empty()) return false;
    for (char c : part)
      if (!isAlnumOrHyphen(c)) return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

}  // namespace

std::optional<SemVer> parseSemVer(std::string_view text) {
  SemVer version;
  // The plus goes first because a build may hold hyphens: "1.0.0+a-b" has no pre-release.
  std::size_t plus = text.find('+');
  if (plus != std::string_view::npos) {
    version.build = std::string(text.substr(plus + 1));
    if (!validIdentifiers(version.build)) return std::nullopt;
    text = text.substr(0, plus);
  }
  // Only the first hyphen separates: "1.0.0-x-y" has the pre-release "x-y".
  std::size_t hyphen = text.find('-');
  if (hyphen != std::string_view::npos) {
    version.preRelease = std::string(text.substr(hyphen + 1));
    if (!validIdentifiers(version.preRelease)) return std::nullopt;
    text = text.substr(0, hyphen);
  }
  std::uint64_t* parts[] = {&version.major, &version.minor, &version.patch};
  for (int i = 0; i < 3; ++i) {
    std::size_t dot = text.find('.');
    if ((i < 2) == (dot == std::string_view::npos)) return std::nullopt;
    auto number = parseNumber(text.substr(0, dot));
    if (!number) return std::nullopt;
    *parts[i] = *number;
    text = i < 2 ? text.substr(dot + 1) : std::string_view();
  }
  return version;
}

}  // namespace platform
