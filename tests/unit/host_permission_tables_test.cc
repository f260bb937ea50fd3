/*
 * Checks how the application's permission tables route commands: the announcements are allowed
 * from the main window and refused from another, open_external_link goes to the application's
 * handler from either, and the sampled plugin commands are refused even in the main window.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/permission_tables.h"

namespace {

TEST(PermissionTables, AllowTheAnnouncementsInTheMainWindowAloneAndLeaveOpenExternalLinkUnchecked) {
  const platform::PermissionTables tables = zevrin::permissionTables();
  for (std::string command : {"announce_total", "announce_field"}) {
    EXPECT_EQ(platform::Route::Allowed, platform::checkCommand(tables, command, "main", "main").route);
    // Here both window arguments differ from "main", and the refusal text must name the command.
    const auto elsewhere = platform::checkCommand(tables, command, "second", "main-2");
    EXPECT_EQ(platform::Route::Refused, elsewhere.route);
    EXPECT_EQ("Command " + command + " not allowed by ACL", elsewhere.refusal);
  }
  // AppHandler is a route of its own, distinct from Allowed, and does not depend on the window.
  for (const char* window : {"main", "second"})
    EXPECT_EQ(platform::Route::AppHandler, platform::checkCommand(tables, "open_external_link", window, window).route);
  for (const char* command : {"plugin:app|version", "plugin:opener|open_url", "plugin:window|set_title"})
    EXPECT_EQ(platform::Route::Refused, platform::checkCommand(tables, command, "main", "main").route) << command;
}

}  // namespace
