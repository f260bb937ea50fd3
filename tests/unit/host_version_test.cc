// The project's version (host/project.h, from the top CMakeLists.txt) is the one
// that the other files naming a version give: the Debian package's changelog and
// the page's package.json. The manual page and the AppStream release are written
// from the build itself.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "host/project.h"
#include "tests/unit/fixtures/source_file.h"

namespace zevrin {
namespace {

std::string sourceText(const std::string& relative) {
  const auto bytes = testing::readSourceFile(relative);
  return {bytes.begin(), bytes.end()};
}

TEST(Version, IsTheOneTheChangelogsNewestEntryGives) {
  // "zevrin (VERSION) DISTRIBUTION; urgency=..." then, at the entry's end,
  // " -- NAME <ADDRESS>  Www, DD Mmm YYYY HH:MM:SS +ZZZZ".
  const std::string changelog = sourceText("debian/changelog");
  std::smatch heading, trailer;
  ASSERT_TRUE(std::regex_search(changelog, heading, std::regex(R"(^zevrin \(([^)]+)\) )")));
  EXPECT_EQ(kVersion, heading[1].str());
  ASSERT_TRUE(std::regex_search(changelog, trailer, std::regex(R"(\n -- [^\n]*>  \w{3}, (\d{2}) (\w{3}) (\d{4}) )")));
  const std::string months = "JanFebMarAprMayJunJulAugSepOctNovDec";
  const std::size_t month = months.find(trailer[2].str());
  ASSERT_NE(std::string::npos, month) << trailer[2];
  const std::string monthNumber = std::to_string(month / 3 + 1);
  EXPECT_EQ(ZEVRIN_RELEASE_DATE,
            trailer[3].str() + "-" + std::string(2 - monthNumber.size(), '0') + monthNumber + "-" + trailer[1].str())
      << "the release day in the top CMakeLists.txt";
}

TEST(Version, IsTheOnePackageJsonGives) {
  EXPECT_EQ(kVersion, nlohmann::json::parse(sourceText("package.json")).at("version").get<std::string>());
}

}  // namespace
}  // namespace zevrin
