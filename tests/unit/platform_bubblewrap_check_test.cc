/*
 * Checks the trial run that tells whether a bubblewrap program can make its namespaces, and the
 * sentence given when it cannot. describeBubblewrapFailure is tested alone, with wait statuses and
 * error output made by hand. bubblewrapCannotRun is then given shell scripts in place of the
 * program, which lets a test choose how the run ends and record what it was passed. No value means
 * that the run succeeded; otherwise the text starts with the program's path and ends with the
 * reason in brackets.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "platform/bubblewrap_check.h"
#include "tests/unit/fixtures/platform_temp_dir.h"

namespace platform {
namespace {

using testing::TempDir;

// Builds a wait status as Linux encodes it, with the exit code in the second byte: exited(1) is
// 256. A bare signal number in the low bits, such as SIGKILL in the table below, reads as death by
// that signal.
constexpr int exited(int code) { return code << 8; }

// The reason is the last line of the error output that is not blank, with the space around it
// trimmed. Only when there is no such line does the status speak, so SIGSEGV with the output
// `partial` gives `partial` and not the signal.
TEST(BubblewrapCheck, DescribesAFailureByItsLastWordsOrItsStatus) {
  struct Case {
    int status;
    const char* errorOutput;
    const char* reason;
  };
  const Case cases[] = {
      {exited(1), "bwrap: setting up uid map: Permission denied\n", "bwrap: setting up uid map: Permission denied"},
      {exited(1), "bwrap: No permissions to creating new namespace\n",
       "bwrap: No permissions to creating new namespace"},
      {exited(1), "first\nbwrap: Can't mount proc on /newroot/proc: Operation not permitted",
       "bwrap: Can't mount proc on /newroot/proc: Operation not permitted"},
      {exited(1), "  padded line \t\r\n\n  \n", "padded line"},
      {exited(1), "", "it exited with status 1"},
      {exited(1), " \n\t\n", "it exited with status 1"},
      {exited(127), "", "it exited with status 127"},
      {SIGKILL, "", "it was ended by signal 9"},
      {SIGSEGV, "partial\n", "partial"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(std::string("/usr/bin/bwrap cannot make its namespaces here (") + c.reason + ")",
              describeBubblewrapFailure("/usr/bin/bwrap", c.status, c.errorOutput))
        << c.errorOutput;
}

// Stand-ins for bubblewrap, each a script that ends as the real one would.
TEST(BubblewrapCheck, RunsTheBubblewrapItIsGiven) {
  struct Case {
    const char* name;
    const char* script;
    // No value where the run is expected to succeed.
    std::optional<std::string> reasonEnd;
  };
  // In the last case the shell receives `\377` and printf turns it into the byte 0xFF. That byte
  // is not valid UTF-8, yet it must come back unchanged in the reason.
  const Case cases[] = {
      {"made its namespaces", "exit 0", std::nullopt},
      {"refused, with words", "echo 'bwrap: Creating new namespace failed: Operation not permitted' >&2; exit 1",
       "(bwrap: Creating new namespace failed: Operation not permitted)"},
      {"refused, silent", "exit 1", "(it exited with status 1)"},
      {"killed", "kill -9 $$", "(it was ended by signal 9)"},
      {"output on stdout only is not a reason", "echo noise; exit 2", "(it exited with status 2)"},
      {"bytes that are not text", "printf 'bad \\377 byte\\n' >&2; exit 1", "(bad \377 byte)"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    std::string bubblewrap = dir.write("bwrap", std::string("#!/bin/sh\n") + c.script + "\n", 0755);
    std::optional<std::string> reason = bubblewrapCannotRun(bubblewrap);
    // Stops the test on a mismatch, so that below a set `reason` implies a set `reasonEnd` that
    // can be dereferenced.
    ASSERT_EQ(c.reasonEnd.has_value(), reason.has_value()) << c.name << ": " << reason.value_or("");
    if (reason) {
      EXPECT_TRUE(reason->starts_with(bubblewrap + " cannot make its namespaces here ")) << *reason;
      EXPECT_TRUE(reason->ends_with(*c.reasonEnd)) << c.name << ": " << *reason;
    }
  }
}

TEST(BubblewrapCheck, AsksForTheNamespacesOfTheEnginesRunsAndGivesTheFilterOnItsDescriptor) {
  TempDir dir;
  // Records its arguments and the size of what it reads on descriptor 3.
  std::string bubblewrap = dir.write("bwrap",
                                     "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args\"\n"
                                     "wc -c <&3 > \"$(dirname \"$0\")/filter\"\n",
                                     0755);
  // The script's status is that of its last command, which reads descriptor 3 to its end. Success
  // therefore also shows that the descriptor was open in the child and that its writing end, if it
  // is a pipe, was closed.
  ASSERT_EQ(std::nullopt, bubblewrapCannotRun(bubblewrap));
  // The script truncates this file each time it starts, so it holds the arguments of a single run,
  // and the four namespace flags must all appear in that one.
  std::ifstream argsFile(dir / "args");
  std::string args((std::istreambuf_iterator<char>(argsFile)), std::istreambuf_iterator<char>());
  // The web process's run asks for the network, the D-Bus proxy's for IPC; both for PID and UTS.
  std::set<std::string> namespaceFlags;
  std::istringstream lines(args);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("--unshare-")) namespaceFlags.insert(line);
  EXPECT_EQ((std::set<std::string>{"--unshare-ipc", "--unshare-net", "--unshare-pid", "--unshare-uts"}),
            namespaceFlags);
  // Each argument was written on a line of its own, so this match means that `/proc` directly
  // follows `--proc`.
  EXPECT_NE(std::string::npos, args.find("--proc\n/proc\n"));
  EXPECT_NE(std::string::npos, args.find("--dev\n/dev\n"));
  EXPECT_NE(std::string::npos, args.find("--seccomp\n3\n"));
  EXPECT_TRUE(args.ends_with("--\n/bin/true\n")) << args;
  std::ifstream filterFile(dir / "filter");
  // Stays 0 if the file is missing, which fails the check below. One classic BPF instruction takes
  // 2 + 1 + 1 + 4 = 8 bytes.
  int filterBytes = 0;
  filterFile >> filterBytes;
  EXPECT_EQ(8, filterBytes) << "one BPF instruction";
}

// A program that cannot be started gets a different sentence from one that ran and failed, so the
// two can be told apart.
TEST(BubblewrapCheck, ABubblewrapThatIsNotThereCannotBeStarted) {
  TempDir dir;
  std::optional<std::string> reason = bubblewrapCannotRun(dir / "no-such-bwrap");
  ASSERT_TRUE(reason.has_value());
  EXPECT_TRUE(reason->starts_with(dir / "no-such-bwrap" + " cannot be started (")) << *reason;
}

}  // namespace
}  // namespace platform
