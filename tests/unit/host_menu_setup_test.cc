/*
 * Checks that a menu id counts as quit only when it equals "quit" byte for byte.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "host/menu_setup.h"

namespace {

TEST(MenuSetup, QuitsOnlyForTheExactId) {
  EXPECT_TRUE(zevrin::isQuitItem("quit"));
  for (std::string_view id : {"Quit", "quit ", " quit", "QUIT", "qui", "quit\n", "", "exit"})
    EXPECT_FALSE(zevrin::isQuitItem(id)) << id;
  // The explicit length 5 keeps the NUL in the view; a plain literal would stop before it.
  EXPECT_FALSE(zevrin::isQuitItem(std::string_view("quit\0", 5)));
}

}  // namespace
