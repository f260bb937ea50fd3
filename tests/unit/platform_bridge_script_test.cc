#include <gtest/gtest.h>

#include <string>

#include "platform/bridge_script.h"

namespace {

TEST(BridgeScript, CarriesTheKeyInsideTheMessageOpening) {
  // The opening is a JSON text inside a script string literal: escaped twice.
  std::string script = platform::bridgeScript("a\"b\\c");
  EXPECT_NE(std::string::npos, script.find(R"(const head = "{\"key\":\"a\\\"b\\\\c\",\"cmd\":";)"));
  EXPECT_NE(std::string::npos, script.find("__HOST__"));
}

}  // namespace
