/*
 * Exercises checkCommand, which takes permission tables, a command name and the caller's window
 * and webview labels and answers with a route (Refused, AppHandler or Allowed), a refusal text and
 * the grants that matched. It also covers labelMatches, the wildcard matcher for labels. Each test
 * builds its own PermissionTables, whose allowed and denied maps are keyed by the full command
 * name. Taken together, the cases fix the precedence: the channel fetch passes whatever the tables
 * say, a matching denying grant beats an allowing one, and for a name in neither table the
 * "plugin:" prefix and appCommandsChecked decide between refusal and the app's handler.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/permissions.h"

namespace platform {
namespace {

TEST(Permissions, EmptyTablesRefuseEveryServiceCommand) {
  const PermissionTables empty;
  // The last two have no "|" and so name no complete command. They must still be refused: the
  // prefix alone makes a name a service command, and a malformed one may not fall through to the
  // app's handler.
  const std::string commands[] = {
      "plugin:app|version",
      "plugin:window|set_title",
      "plugin:event|listen",
      "plugin:opener|open_url",
      "plugin:opener|open_path",
      "plugin:opener|reveal_item_in_dir",
      "plugin:webview|print",
      "plugin:",
      "plugin:x",
  };
  for (const auto& command : commands) {
    CheckResult result = checkCommand(empty, command, "main", "main");
    EXPECT_EQ(Route::Refused, result.route) << command;
    EXPECT_EQ("Command " + command + " not allowed by ACL", result.refusal);
    EXPECT_TRUE(result.grants.empty());
  }
}

TEST(Permissions, AppCommandsSkipTheCheck) {
  const PermissionTables empty;
  // Near misses of the "plugin:" prefix: a capital letter, a missing colon, an underscore, a
  // leading space. The prefix counts only at the very start and in lower case, so these and the
  // empty name go to the app's handler.
  for (const char* command : {"open_external_link", "foo", "Open_external_link", "", "Plugin:app|version", "plugin",
                              "plugin_app|version", " plugin:app|version"}) {
    CheckResult result = checkCommand(empty, command, "main", "main");
    EXPECT_EQ(Route::AppHandler, result.route) << command;
    EXPECT_EQ("", result.refusal);
  }
}

TEST(Permissions, AppCommandsAreCheckedWhenTheAppPublishesAManifest) {
  PermissionTables tables;
  // With this set, a name that no table lists is refused, where the same "foo" with the flag at
  // its default goes to the app's handler.
  tables.appCommandsChecked = true;
  EXPECT_EQ(Route::Refused, checkCommand(tables, "foo", "main", "main").route);
  EXPECT_EQ("Command foo not allowed by ACL", checkCommand(tables, "foo", "main", "main").refusal);
  tables.allowed["foo"] = {Grant{{"main"}, {}, {}}};
  EXPECT_EQ(Route::Allowed, checkCommand(tables, "foo", "main", "main").route);
}

TEST(Permissions, AnAppCommandTheTablesListIsChecked) {
  PermissionTables tables;
  // An entry in either table is enough to have an app command checked, although appCommandsChecked
  // keeps its default here. "speak" from "other" is therefore refused for want of a matching
  // grant, not handed to the app.
  tables.allowed["speak"] = {Grant{{"main"}, {}, {}}};
  tables.denied["hush"] = {Grant{{"*"}, {}, {}}};
  struct Case {
    const char* command;
    const char* window;
    Route route;
  };
  // "speak " with its trailing space is a different key, so the lookup finds nothing and the
  // command takes the unchecked route.
  for (const Case& c : {Case{"speak", "main", Route::Allowed}, Case{"speak", "other", Route::Refused},
                        Case{"hush", "main", Route::Refused}, Case{"speak ", "other", Route::AppHandler},
                        Case{"open_external_link", "other", Route::AppHandler}}) {
    CheckResult result = checkCommand(tables, c.command, c.window, c.window);
    EXPECT_EQ(c.route, result.route) << c.command << " in " << c.window;
    EXPECT_EQ(c.route == Route::Refused ? "Command " + std::string(c.command) + " not allowed by ACL" : "",
              result.refusal);
  }
}

TEST(Permissions, TheChannelFetchIsNeverRefused) {
  PermissionTables denying;
  // This grant denies every window and every webview, which would refuse another command. The
  // fetch is still allowed, with empty tables as well.
  denying.denied[std::string(kFetchChannelDataCommand)] = {Grant{{"*"}, {"*"}, {}}};
  for (const PermissionTables& tables : {PermissionTables{}, denying}) {
    CheckResult result = checkCommand(tables, kFetchChannelDataCommand, "main", "main");
    EXPECT_EQ(Route::Allowed, result.route);
    EXPECT_EQ("", result.refusal);
  }
  // Only the exact name.
  EXPECT_EQ(Route::Refused,
            checkCommand(PermissionTables{}, "plugin:__bridge|fetch_channel_data ", "main", "main").route);
  EXPECT_EQ(Route::Refused,
            checkCommand(PermissionTables{}, "plugin:__bridge|Fetch_channel_data", "main", "main").route);
}

TEST(Permissions, AllowingGrantMustMatchTheCaller) {
  PermissionTables tables;
  // A grant's three lists are window patterns, webview patterns and scopes, in that order.
  tables.allowed["plugin:window|set_title"] = {Grant{{"main"}, {}, {"title"}}};
  CheckResult allowed = checkCommand(tables, "plugin:window|set_title", "main", "main");
  EXPECT_EQ(Route::Allowed, allowed.route);
  // Fatal on failure, because grants[0] is read next and must exist.
  ASSERT_EQ(1u, allowed.grants.size());
  EXPECT_EQ(std::vector<std::string>{"title"}, allowed.grants[0].scopes);
  EXPECT_EQ(Route::Refused, checkCommand(tables, "plugin:window|set_title", "other", "other").route);
  EXPECT_EQ(Route::Refused, checkCommand(tables, "plugin:window|set_title", "Main", "Main").route);
  // Another command of the same service is not covered.
  EXPECT_EQ(Route::Refused, checkCommand(tables, "plugin:window|close", "main", "main").route);
}

TEST(Permissions, DenyingGrantWinsOverAllowingOne) {
  PermissionTables tables;
  tables.allowed["plugin:app|version"] = {Grant{{"*"}, {}, {}}};
  tables.denied["plugin:app|version"] = {Grant{{"secret*"}, {}, {}}};
  EXPECT_EQ(Route::Allowed, checkCommand(tables, "plugin:app|version", "main", "main").route);
  // The window "secret-2" matches both the allowing "*" and the denying "secret*", and the denial
  // decides. The webview label "main" does not soften it.
  CheckResult refused = checkCommand(tables, "plugin:app|version", "secret-2", "main");
  EXPECT_EQ(Route::Refused, refused.route);
  EXPECT_EQ("Command plugin:app|version not allowed by ACL", refused.refusal);
  // A denying grant for other callers leaves this one allowed.
  tables.denied["plugin:app|version"] = {Grant{{}, {"hidden"}, {}}};
  EXPECT_EQ(Route::Allowed, checkCommand(tables, "plugin:app|version", "main", "main").route);
  // Only the webview label matches the denying grant here, and that is enough to refuse.
  EXPECT_EQ(Route::Refused, checkCommand(tables, "plugin:app|version", "main", "hidden").route);
}

TEST(Permissions, GrantMatchesByWindowOrByWebview) {
  PermissionTables tables;
  // Window and webview patterns are alternatives: one match in either list makes the grant apply.
  // The third grant has a scope but no pattern, so "never" must not turn up in any result.
  tables.allowed["plugin:event|listen"] = {Grant{{"settings"}, {"viewer"}, {"a"}}, Grant{{"*"}, {}, {"b"}},
                                           Grant{{}, {}, {"never"}}};
  struct Case {
    const char* window;
    const char* webview;
    std::vector<std::string> scopes;
  };
  // For window "x" and webview "viewer", the first grant matches by webview and the second by "*",
  // giving {"a", "b"}. For "x" and "x" only the second is left, giving {"b"}. Empty labels still
  // match "*".
  const Case cases[] = {
      {"settings", "x", {"a", "b"}},
      {"x", "viewer", {"a", "b"}},
      {"x", "x", {"b"}},
      {"", "", {"b"}},
  };
  for (const auto& c : cases) {
    CheckResult result = checkCommand(tables, "plugin:event|listen", c.window, c.webview);
    ASSERT_EQ(Route::Allowed, result.route) << c.window << "/" << c.webview;
    std::vector<std::string> scopes;
    // Scopes are joined in the order the grants come back, so the comparison also fixes that order
    // and would show a grant returned twice.
    for (const auto& grant : result.grants) scopes.insert(scopes.end(), grant.scopes.begin(), grant.scopes.end());
    EXPECT_EQ(c.scopes, scopes) << c.window << "/" << c.webview;
  }
}

TEST(Permissions, GrantWithNoPatternsMatchesNothing) {
  PermissionTables tables;
  // Empty pattern lists mean nobody, not everybody, and an empty label does not match them either.
  tables.allowed["plugin:app|version"] = {Grant{}};
  EXPECT_EQ(Route::Refused, checkCommand(tables, "plugin:app|version", "", "").route);
  EXPECT_EQ(Route::Refused, checkCommand(tables, "plugin:app|version", "main", "main").route);
}

TEST(Permissions, LabelPatterns) {
  struct Case {
    const char* pattern;
    const char* label;
    bool matches;
  };
  // The pattern must cover the whole label, and "*" stands for any run of characters, including
  // none. "a*bc" on "abcbc" needs a second attempt: with "*" empty, "bc" is left over, so "*" has
  // to take the first "bc". "?" and "[a]" have no special meaning, hence "[a]" matches only the
  // label "[a]".
  const Case cases[] = {
      {"main", "main", true},  {"main", "Main", false}, {"main", "main2", false}, {"main", "mai", false},
      {"main", "", false},     {"", "", true},          {"", "main", false},      {"*", "", true},
      {"*", "main", true},     {"**", "main", true},    {"ma*", "main", true},    {"ma*", "ma", true},
      {"ma*", "m", false},     {"*in", "main", true},   {"*in", "mains", false},  {"m*n", "main", true},
      {"m*n", "mn", true},     {"m*n", "mainx", false}, {"a*b*c", "abc", true},   {"a*b*c", "axxbyyc", true},
      {"a*b*c", "acb", false}, {"a*bc", "abcbc", true}, {"*a*", "bab", true},     {"*a*", "bbb", false},
      {"w-*", "w-", true},     {"?", "a", false},       {"[a]", "a", false},      {"[a]", "[a]", true},
  };
  for (const auto& c : cases) EXPECT_EQ(c.matches, labelMatches(c.pattern, c.label)) << c.pattern << " ~ " << c.label;
}

}  // namespace
}  // namespace platform
