#pragma once
// Semantic versions (semver.org 2.0.0).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string preRelease;
  std::string build;
  friend bool operator==(const SemVer&, const SemVer&) = default;
};

/// Parses "MAJOR.MINOR.PATCH[-PRE][+BUILD]"; nothing for any other text
/// (leading zeros, missing parts, empty identifiers, stray characters).
std::optional<SemVer> parseSemVer(std::string_view text);

}  // namespace platform
