/*
 * Checks which URL and method pairs canFormRequest accepts. Methods are held to HTTP token
 * characters, and URLs to a non-empty run of visible ASCII below a length limit.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/content/request_check.h"

namespace zevrin::content {
namespace {

TEST(RequestCheck, AcceptsWhatTheEngineSends) {
  for (const char* method : {"GET", "POST", "PUT", "OPTIONS", "M-SEARCH", "x!#$%&'*+.^_`|~9"}) {
    SCOPED_TRACE(method);
    EXPECT_TRUE(canFormRequest("app://localhost/index.html", method));
  }
  EXPECT_TRUE(canFormRequest("app://localhost/js/app.js?v=2#top", "GET"));
  // Escapes are not judged by what they decode to: FF alone is not valid UTF-8, yet "%FF" passes.
  EXPECT_TRUE(canFormRequest("app://localhost/a%20b%FF", "GET"));
  EXPECT_TRUE(canFormRequest("x", "GET"));
}

TEST(RequestCheck, RefusesBadMethods) {
  for (const char* method : {"", "GE T", "GET\r\n", "G\"T", "G(T)", "G/T", "G:T", "GET\x7F"}) {
    SCOPED_TRACE(method);
    EXPECT_FALSE(canFormRequest("app://localhost/", method));
  }
  EXPECT_FALSE(canFormRequest("app://localhost/", "G\xC3\xA9T"));
}

TEST(RequestCheck, RefusesBadUrls) {
  for (const char* url : {"", "app://localhost/a b", "app://localhost/\t", "app://localhost/\n", "app://localhost/\x7F",
                          "app://localhost/\xE0\xB6\xBB"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(url)));
    EXPECT_FALSE(canFormRequest(url, "GET"));
  }
  // The explicit length of 17 takes in the NUL, which a plain C string would end before.
  EXPECT_FALSE(canFormRequest(std::string_view("app://localhost/\0", 17), "GET"));
}

TEST(RequestCheck, UrlLengthLimit) {
  // 65534 bytes is the longest URL accepted; one more is refused.
  EXPECT_TRUE(canFormRequest(std::string(65534, 'a'), "GET"));
  EXPECT_FALSE(canFormRequest(std::string(65535, 'a'), "GET"));
}

}  // namespace
}  // namespace zevrin::content
