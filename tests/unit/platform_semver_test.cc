/*
 * Checks parseSemVer with a table of texts: a well-formed version gives its three numbers,
 * pre-release and build, and anything else gives std::nullopt.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/semver.h"

namespace {

TEST(SemVer, ParsesOnlyWellFormedVersions) {
  struct Case {
    const char* text;
    std::optional<platform::SemVer> version;
  };
  // Only the first "-" starts the pre-release, so "rc-1" keeps its own hyphen. The twenty-digit
  // number does not fit in 64 bits and is refused instead of wrapping round.
  const Case cases[] = {
      {"0.1.0", platform::SemVer{0, 1, 0, "", ""}},
      {"10.20.30", platform::SemVer{10, 20, 30, "", ""}},
      {"1.0.0-alpha.1", platform::SemVer{1, 0, 0, "alpha.1", ""}},
      {"1.0.0+build.5", platform::SemVer{1, 0, 0, "", "build.5"}},
      {"1.0.0-rc-1+x", platform::SemVer{1, 0, 0, "rc-1", "x"}},
      {"", std::nullopt},
      {"1", std::nullopt},
      {"1.0", std::nullopt},
      {"1.0.0.0", std::nullopt},
      {"01.0.0", std::nullopt},
      {"1.0.0-", std::nullopt},
      {"1.0.0-a..b", std::nullopt},
      {"1.0.0+", std::nullopt},
      {" 1.0.0", std::nullopt},
      {"1.0.x", std::nullopt},
      {"-1.0.0", std::nullopt},
      {"99999999999999999999.0.0", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(c.version, platform::parseSemVer(c.text)) << c.text;
}

}  // namespace
