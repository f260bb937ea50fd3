/*
 * Checks withUserValues, which takes an environment block and a list of variables with the user's
 * own values and gives back a block with those values restored. The two helpers convert between
 * plain vectors and the null-terminated GStrvPtr form.
 */
#include <gtest/gtest.h>

#include <glib.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/run_environment.h"

namespace platform {
namespace {

// g_strdupv reads up to a null pointer, so one is added first. It copies the strings, so the
// result owns its memory and does not depend on the entries; the cast only satisfies its non-const
// parameter.
GStrvPtr environmentOf(const std::vector<const char*>& entries) {
  std::vector<const char*> terminated = entries;
  terminated.push_back(nullptr);
  return GStrvPtr(g_strdupv(const_cast<gchar**>(terminated.data())));
}

std::vector<std::string> entriesOf(const GStrvPtr& environment) {
  std::vector<std::string> entries;
  for (gchar** entry = environment.get(); entry && *entry; ++entry) entries.emplace_back(*entry);
  return entries;
}

TEST(RunEnvironment, TheUsersValuesArePutBack) {
  struct Case {
    const char* what;
    std::vector<const char*> environment;
    // std::nullopt means the user had no such variable and its entry is dropped, while "" is a
    // real value and leaves "A=".
    std::vector<UserValue> userValues;
    // Compared in order: a replaced variable keeps its place, and one that was missing is added at
    // the end.
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"a variable the user had not: left out",
       {"PATH=/bin", "XDG_RUNTIME_DIR=/tmp/run-1", "HOME=/home/u"},
       {{"XDG_RUNTIME_DIR", std::nullopt}},
       {"PATH=/bin", "HOME=/home/u"}},
      {"a variable the user had: the user's value",
       {"MESA_SHADER_CACHE_DISABLE=true", "HOME=/home/u"},
       {{"MESA_SHADER_CACHE_DISABLE", "false"}},
       {"MESA_SHADER_CACHE_DISABLE=false", "HOME=/home/u"}},
      {"a value the user had and the run took away: back",
       {"HOME=/home/u"},
       {{"XDG_RUNTIME_DIR", "/run/user/1000"}},
       {"HOME=/home/u", "XDG_RUNTIME_DIR=/run/user/1000"}},
      {"an empty value stays empty", {"A=x"}, {{"A", ""}}, {"A="}},
      {"several, and the rest untouched",
       {"XDG_RUNTIME_DIR=/tmp/run-1", "MESA_SHADER_CACHE_DISABLE=true", "DISPLAY=:0"},
       {{"XDG_RUNTIME_DIR", std::nullopt}, {"MESA_SHADER_CACHE_DISABLE", std::nullopt}},
       {"DISPLAY=:0"}},
      {"nothing changed: as it was", {"DISPLAY=:0"}, {}, {"DISPLAY=:0"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, entriesOf(withUserValues(environmentOf(c.environment), c.userValues))) << c.what;
}

}  // namespace
}  // namespace platform
