/*
 * Checks that startDetached runs a program as a process that no longer belongs to the host, and
 * that it returns no value on success or an error text. Fake launchers report the arguments and
 * the process id they ran with. A test waits for that report after the start call, because the
 * launcher runs on independently. The failure tests cover a missing program, one without execute
 * permission and a failed session call.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/launcher.h"
#include "tests/unit/fixtures/platform_fake_launchers.h"

namespace platform {
namespace {

using testing::expectDetached;
using testing::FakeLaunchers;
using testing::readFile;
using testing::TempDir;

// Texts that a shell, a word splitter or an option parser would change: substitutions, quotes, a
// glob, a newline, a lone space and the empty text.
const std::vector<std::string>& awkwardTexts() {
  static const std::vector<std::string> texts = {
      "https://example.com/",
      "https://example.com/a b?q=1&r=2#frag",
      "it's \"quoted\"",
      "; rm -rf /",
      "$(touch pwned) `id` $HOME",
      "-h",
      "--version",
      "",
      " ",
      "*",
      "two\nlines",
      "back\\slash",
      "රු 5,000 ünïcode",
      "/home/user/file with spaces.txt",
  };
  return texts;
}

/// PATH unset and the working directory changed for a fixture's lifetime.
class NoPathIn {
 public:
  explicit NoPathIn(const std::filesystem::path& folder) : savedDir_(std::filesystem::current_path()) {
    // Copied before PATH is unset, since the pointer from getenv need not survive that.
    if (const char* path = ::getenv("PATH")) savedPath_ = path;
    ::unsetenv("PATH");
    std::filesystem::current_path(folder);
  }
  // PATH is put back only if it was set before, so an unset PATH does not turn into an empty one.
  ~NoPathIn() {
    std::filesystem::current_path(savedDir_);
    if (savedPath_) ::setenv("PATH", savedPath_->c_str(), 1);
  }

 private:
  std::filesystem::path savedDir_;
  std::optional<std::string> savedPath_;
};

TEST(StartDetached, WithoutPathSearchesTheSystemFoldersAndNeverTheCurrentOne) {
  TempDir dir;
  dir.write("zevrin-test-launcher", "#!/bin/sh\ntouch ran\n", 0755);
  // Declared after `dir` and so destroyed first: the working directory leaves the folder before
  // `dir` goes away.
  NoPathIn noPath(dir.path());
  // The program does exist in the current folder, so finding it would mean that this folder was
  // searched.
  auto error = startDetached({"zevrin-test-launcher", {}});
  ASSERT_TRUE(error);
  EXPECT_EQ("Failed to execute child process \u201czevrin-test-launcher\u201d (No such file or directory)", *error);
  // A program of the system folders is found all the same.
  EXPECT_EQ(std::nullopt, startDetached({"true", {}}));
}

TEST(StartDetached, PassesTheTextAsOneUnchangedArgument) {
  FakeLaunchers fakes;
  fakes.install("xdg-open");
  for (const std::string& text : awkwardTexts()) {
    // Drops the report of the previous text, which waitForReport could otherwise take for the new
    // one.
    fakes.forget("xdg-open");
    ASSERT_EQ(std::nullopt, startDetached({"xdg-open", {text}})) << text;
    auto report = fakes.waitForReport("xdg-open");
    ASSERT_TRUE(report) << text;
    // Comparing the whole list catches a text split in two as well as an empty one that was
    // dropped.
    EXPECT_EQ(std::vector<std::string>{text}, report->args);
  }
}

TEST(StartDetached, RunsTheLauncherOutsideTheHost) {
  for (const char* program : {"xdg-open", "wslview"}) {
    FakeLaunchers fakes;
    fakes.install(program);
    ASSERT_EQ(std::nullopt, startDetached({program, {"https://example.com"}})) << program;
    auto report = fakes.waitForReport(program);
    ASSERT_TRUE(report) << program;
    expectDetached(*report);
  }
}

TEST(StartDetached, ReturnsWhileTheLauncherStillRuns) {
  FakeLaunchers fakes;
  fakes.install("xdg-open", true);
  ASSERT_EQ(std::nullopt, startDetached({"xdg-open", {"x"}}));
  auto report = fakes.waitForReport("xdg-open");
  ASSERT_TRUE(report);
  // Still running (it waits for release), and already not the host's child:
  // the intermediate child has been reaped, so the launcher was reparented.
  std::string stat = readFile("/proc/" + std::to_string(report->pid) + "/stat");
  ASSERT_FALSE(stat.empty());
  // The stat line reads `pid (name) state parent ...`, and the name may itself hold spaces or
  // brackets. Searching for the last `)` and skipping two characters turns `12 (sh) S 1 ...` into
  // `S 1 ...`.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  char state = 0;
  pid_t parent = 0;
  fields >> state >> parent;
  EXPECT_NE('Z', state);
  EXPECT_NE(::getpid(), parent);
  // Signal 0 delivers nothing and only asks whether the process exists.
  EXPECT_NE(-1, ::kill(report->pid, 0));
  fakes.release();
}

TEST(StartDetached, WaitsForNoOtherChildOfTheHost) {
  FakeLaunchers fakes;
  fakes.install("xdg-open");
  pid_t child = ::fork();
  ASSERT_NE(-1, child) << std::strerror(errno);
  // _exit skips the exit handlers and buffered output that the child copied from the test process.
  if (child == 0) ::_exit(7);
  // Let it end without reaping it, so a careless wait would take it.
  siginfo_t info{};
  // Blocks until the child has ended, while WNOWAIT leaves its status to be collected later.
  ASSERT_EQ(0, ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT)) << std::strerror(errno);

  ASSERT_EQ(std::nullopt, startDetached({"xdg-open", {"x"}}));

  int status = 0;
  // Had startDetached waited for just any child, the status would be gone and this call would fail
  // with ECHILD.
  ASSERT_EQ(child, ::waitpid(child, &status, 0)) << std::strerror(errno);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(7, WEXITSTATUS(status));
  EXPECT_TRUE(fakes.waitForReport("xdg-open"));
}

TEST(StartDetached, ReportsAProgramThatIsNotFound) {
  FakeLaunchers fakes;
  auto error = startDetached({"xdg-open", {"x"}});
  ASSERT_TRUE(error);
  EXPECT_NE(std::string::npos, error->find("xdg-open")) << *error;
  EXPECT_NE(std::string::npos, error->find(std::strerror(ENOENT))) << *error;
}

// The reason must be the missing permission, not that the program was not found.
TEST(StartDetached, ReportsAProgramThatCannotBeExecuted) {
  FakeLaunchers fakes;
  fakes.installNotExecutable("xdg-open");
  auto error = startDetached({"xdg-open", {"x"}});
  ASSERT_TRUE(error);
  EXPECT_NE(std::string::npos, error->find(std::strerror(EACCES))) << *error;
}

TEST(StartDetached, ReportsAFailedSessionCall) {
  FakeLaunchers fakes;
  fakes.install("xdg-open");
  // Takes the place of the session call. It sets errno before returning -1, because the expected
  // text after `setsid: ` is made from errno.
  auto error = startDetachedWithSession({"xdg-open", {"x"}}, []() -> pid_t {
    errno = EPERM;
    return -1;
  });
  ASSERT_TRUE(error);
  EXPECT_EQ(std::string("setsid: ") + std::strerror(EPERM), *error);
  // The child ended before exec, so the launcher never ran.
  EXPECT_FALSE(fakes.reported("xdg-open"));
}

}  // namespace
}  // namespace platform
