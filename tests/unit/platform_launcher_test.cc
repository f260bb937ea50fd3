/*
 * Checks how a program is chosen to open a link or a file. launcherCandidates turns the text into
 * an ordered list of commands, startFirst hands them one by one to a start function until one
 * succeeds, and openWithLauncherChain joins both steps for the running system. The tests of the
 * list compare plain values; those that start something use fake launchers with the real
 * startDetached. As there, no value means success and a text is the error.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/launcher.h"
#include "platform/wsl.h"
#include "tests/unit/fixtures/platform_fake_launchers.h"

namespace platform {
namespace {

using testing::expectDetached;
using testing::FakeLaunchers;

// The second argument says whether this is WSL, the third is the working directory. Of the four,
// gio alone needs the subcommand `open` before the text.
TEST(LauncherCandidates, ListsTheLaunchersInOrder) {
  auto candidates = launcherCandidates("https://example.com", false, "/home/u");
  ASSERT_EQ(4u, candidates.size());
  EXPECT_EQ("xdg-open", candidates[0].program);
  EXPECT_EQ(std::vector<std::string>{"https://example.com"}, candidates[0].args);
  EXPECT_EQ("gio", candidates[1].program);
  EXPECT_EQ((std::vector<std::string>{"open", "https://example.com"}), candidates[1].args);
  EXPECT_EQ("gnome-open", candidates[2].program);
  EXPECT_EQ(std::vector<std::string>{"https://example.com"}, candidates[2].args);
  EXPECT_EQ("kde-open", candidates[3].program);
  EXPECT_EQ(std::vector<std::string>{"https://example.com"}, candidates[3].args);
}

TEST(LauncherCandidates, PutsWslviewFirstUnderWsl) {
  struct Case {
    const char* text;
    std::optional<std::string> cwd;
    const char* wslArg;
  };
  // Under WSL an absolute path is made relative to the working directory. From `/home/u` to
  // `/etc/hosts` that means two steps up and then down again, `../../etc/hosts`. Without a known
  // working directory the path stays absolute, and a link is left as it is.
  const Case cases[] = {
      {"/home/u/a.txt", "/home/u", "a.txt"},
      {"/etc/hosts", "/home/u", "../../etc/hosts"},
      {"/home/u/a.txt", std::nullopt, "/home/u/a.txt"},
      {"https://example.com", "/home/u", "https://example.com"},
  };
  for (const auto& c : cases) {
    auto candidates = launcherCandidates(c.text, true, c.cwd);
    ASSERT_EQ(5u, candidates.size());
    EXPECT_EQ("wslview", candidates[0].program);
    EXPECT_EQ(std::vector<std::string>{c.wslArg}, candidates[0].args) << c.text;
    // The others get the text itself.
    EXPECT_EQ("xdg-open", candidates[1].program);
    EXPECT_EQ(std::vector<std::string>{c.text}, candidates[1].args);
    EXPECT_EQ((std::vector<std::string>{"open", c.text}), candidates[2].args);
  }
}

// A launcher would take such a text for one of its own options. The list is empty then, with or
// without WSL, so not even a path like `-/etc/hosts` is tried.
TEST(LauncherCandidates, NoneForATextThatReadsAsAnOption) {
  for (const char* text : {"-", "-h", "--version", "--help=x", "-/etc/hosts"}) {
    EXPECT_TRUE(launcherCandidates(text, false, "/home/u").empty()) << text;
    EXPECT_TRUE(launcherCandidates(text, true, "/home/u").empty()) << text;
  }
  // Only the first character counts.
  EXPECT_EQ(4u, launcherCandidates(" -h", false, "/home/u").size());
  EXPECT_EQ(4u, launcherCandidates("a-b", false, "/home/u").size());
}

// A null and an empty PATH both count as not set. Any other value is kept as it is, including one
// that starts with an empty entry.
TEST(LauncherSearchPath, FallsBackToTheSystemFoldersWithoutPath) {
  EXPECT_EQ("/usr/local/bin:/usr/bin:/bin", launcherSearchPath(nullptr));
  EXPECT_EQ("/usr/local/bin:/usr/bin:/bin", launcherSearchPath(""));
  EXPECT_EQ("/opt/x/bin:/usr/bin", launcherSearchPath("/opt/x/bin:/usr/bin"));
  EXPECT_EQ(":/usr/bin", launcherSearchPath(":/usr/bin"));
}

// Both programs could start, so the missing report from gio shows that the search ended with the
// first success.
TEST(StartFirst, TheFirstThatStartsWins) {
  FakeLaunchers fakes;
  fakes.install("xdg-open");
  fakes.install("gio");
  ASSERT_EQ(std::nullopt, startFirst(launcherCandidates("https://example.com", false, "/"), startDetached));
  auto report = fakes.waitForReport("xdg-open");
  ASSERT_TRUE(report);
  EXPECT_EQ(std::vector<std::string>{"https://example.com"}, report->args);
  EXPECT_FALSE(fakes.reported("gio"));
}

TEST(StartFirst, SkipsMissingLaunchers) {
  struct Case {
    std::vector<std::string> installed;
    const char* expected;
    std::vector<std::string> args;
  };
  // Each case takes one more launcher away from the front of the order, and the first that is left
  // must win. The arguments show that each launcher gets its own form, with `open` for gio alone.
  const Case cases[] = {
      {{"gio", "gnome-open", "kde-open"}, "gio", {"open", "mailto:a@b.c"}},
      {{"gnome-open", "kde-open"}, "gnome-open", {"mailto:a@b.c"}},
      {{"kde-open"}, "kde-open", {"mailto:a@b.c"}},
  };
  for (const auto& c : cases) {
    FakeLaunchers fakes;
    for (const auto& name : c.installed) fakes.install(name);
    ASSERT_EQ(std::nullopt, startFirst(launcherCandidates("mailto:a@b.c", false, "/"), startDetached)) << c.expected;
    auto report = fakes.waitForReport(c.expected);
    ASSERT_TRUE(report) << c.expected;
    EXPECT_EQ(c.args, report->args);
    expectDetached(*report);
  }
}

// A launcher that is present but lacks execute permission is passed over just like a missing one.
TEST(StartFirst, SkipsALauncherThatCannotBeExecuted) {
  FakeLaunchers fakes;
  fakes.installNotExecutable("xdg-open");
  fakes.install("gio");
  ASSERT_EQ(std::nullopt, startFirst(launcherCandidates("x", false, "/"), startDetached));
  EXPECT_TRUE(fakes.waitForReport("gio"));
}

// Every candidate fails here, and the text returned is that of kde-open, the last in the order. An
// empty list has no such error to pass on and gets a message of its own.
TEST(StartFirst, GivesTheLastErrorWhenNoneStarts) {
  FakeLaunchers fakes;
  auto error = startFirst(launcherCandidates("https://example.com", false, "/"), startDetached);
  ASSERT_TRUE(error);
  EXPECT_NE(std::string::npos, error->find("kde-open")) << *error;
  EXPECT_EQ("no launcher to try", startFirst({}, startDetached).value_or(""));
}

// wslForm supplies the expected argument, so this checks that the converted text reaches the
// program, while the table further up checks the conversion. The link with a space must arrive as
// one argument.
TEST(StartFirst, UsesWslviewWithTheWslForm) {
  for (const std::string& text : {std::string("/work/dir/file.txt"), std::string("https://example.com/a b")}) {
    FakeLaunchers fakes;
    fakes.install("wslview");
    fakes.install("xdg-open");
    ASSERT_EQ(std::nullopt, startFirst(launcherCandidates(text, true, "/work"), startDetached));
    auto report = fakes.waitForReport("wslview");
    ASSERT_TRUE(report);
    EXPECT_EQ(std::vector<std::string>{wslForm(text, "/work")}, report->args);
    expectDetached(*report);
    EXPECT_FALSE(fakes.reported("xdg-open"));
  }
}

// The relative form is meant for wslview alone, so the fallback must receive the absolute path
// again.
TEST(StartFirst, FallsBackFromAMissingWslview) {
  FakeLaunchers fakes;
  fakes.install("xdg-open");
  ASSERT_EQ(std::nullopt, startFirst(launcherCandidates("/work/dir/file.txt", true, "/work"), startDetached));
  auto report = fakes.waitForReport("xdg-open");
  ASSERT_TRUE(report);
  EXPECT_EQ(std::vector<std::string>{"/work/dir/file.txt"}, report->args);
}

TEST(OpenWithLauncherChain, OpensWithTheFirstLauncherOnThisSystem) {
  // Whatever isWsl() says here, no wslview is on PATH, so xdg-open takes it.
  FakeLaunchers fakes;
  fakes.install("xdg-open");
  ASSERT_EQ(std::nullopt, openWithLauncherChain("https://example.com/x", startDetached));
  auto report = fakes.waitForReport("xdg-open");
  ASSERT_TRUE(report);
  EXPECT_EQ(std::vector<std::string>{"https://example.com/x"}, report->args);
  expectDetached(*report);
}

// A launcher is installed and could start, so the error can only come from the empty candidate
// list.
TEST(OpenWithLauncherChain, StartsNothingForATextThatReadsAsAnOption) {
  FakeLaunchers fakes;
  fakes.install("xdg-open");
  EXPECT_EQ("no launcher to try", openWithLauncherChain("--help", startDetached));
}

// With no launcher installed the result must hold an error whether or not the system is WSL, so
// its wording, which names the last program tried, is not compared.
TEST(OpenWithLauncherChain, ReportsWhenNothingCanOpen) {
  FakeLaunchers fakes;
  EXPECT_TRUE(openWithLauncherChain("https://example.com/x", startDetached));
}

}  // namespace
}  // namespace platform
