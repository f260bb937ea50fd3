#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/launcher.h"
#include "platform/wsl.h"
#include "tests/unit/fixtures/platform_temp_dir.h"

namespace platform {
namespace {

using testing::TempDir;

/// What a fake launcher saw of itself, as it wrote it down.
struct Report {
  pid_t pid = 0;
  pid_t parent = 0;
  pid_t session = 0;
  std::string stdinTarget, stdoutTarget, stderrTarget;
  std::vector<std::string> args;
};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

/// A folder of fake launcher scripts that is, for the fixture's lifetime, the
/// whole of PATH: the real machine may have some of the launchers (gio often
/// is), and a test must decide which ones exist. Each script notes its pid,
/// parent pid, session id, the targets of its descriptors 0 to 2 and its
/// arguments (NUL-terminated) in <dir>/out/NAME.*, then exits; the ".info" file
/// appears last and whole (renamed into place).
class FakeLaunchers {
 public:
  FakeLaunchers() {
    std::filesystem::create_directories(dir_ / "bin");
    std::filesystem::create_directories(dir_ / "out");
    if (const char* path = ::getenv("PATH")) savedPath_ = path;
    ::setenv("PATH", (dir_ / "bin").c_str(), 1);
  }
  ~FakeLaunchers() {
    if (savedPath_)
      ::setenv("PATH", savedPath_->c_str(), 1);
    else
      ::unsetenv("PATH");
  }

  /// A launcher that reports and exits; with `holdUntilReleased` it then waits
  /// (a bounded while) for release() before exiting.
  void install(const std::string& name, bool holdUntilReleased = false) const {
    std::string out = dir_ / ("out/" + name);
    std::string script =
        "#!/bin/sh\n"
        "PATH=/usr/bin:/bin\n"
        "out='" +
        out +
        "'\n"
        "printf '%s\\0' \"$@\" > \"$out.args\"\n"
        "in=$(readlink /proc/$$/fd/0); o=$(readlink /proc/$$/fd/1); e=$(readlink /proc/$$/fd/2)\n"
        "sid=$(ps -o sid= -p $$ | tr -d ' ')\n"
        "printf '%s\\n' \"$$\" \"$PPID\" \"$sid\" \"$in\" \"$o\" \"$e\" > \"$out.info.tmp\"\n"
        "mv \"$out.info.tmp\" \"$out.info\"\n";
    if (holdUntilReleased)
      script += "i=0; while [ ! -e '" + (dir_ / "release") + "' ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\n";
    dir_.write("bin/" + name, script, 0755);
  }

  void installNotExecutable(const std::string& name) const { dir_.write("bin/" + name, "#!/bin/sh\n", 0644); }
  void release() const { dir_.write("release", ""); }

  void forget(const std::string& name) const { std::filesystem::remove(dir_ / ("out/" + name + ".info")); }

  bool reported(const std::string& name) const { return std::filesystem::exists(dir_ / ("out/" + name + ".info")); }

  /// Waits, a bounded while, for NAME's report.
  std::optional<Report> waitForReport(const std::string& name) const {
    for (int attempt = 0; attempt < 2000 && !reported(name); ++attempt)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!reported(name)) return std::nullopt;
    Report report;
    std::istringstream info(readFile(dir_ / ("out/" + name + ".info")));
    info >> report.pid >> report.parent >> report.session >> report.stdinTarget >> report.stdoutTarget >>
        report.stderrTarget;
    std::string args = readFile(dir_ / ("out/" + name + ".args"));
    std::size_t at = 0;
    while (at < args.size()) {
      std::size_t end = args.find('\0', at);
      report.args.push_back(args.substr(at, end - at));
      at = end + 1;
    }
    return report;
  }

 private:
  TempDir dir_;
  std::optional<std::string> savedPath_;
};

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

void expectDetached(const Report& report) {
  EXPECT_NE(::getpid(), report.parent) << "the launcher is the host's own child";
  EXPECT_EQ(report.pid, report.session) << "the launcher does not lead a session of its own";
  EXPECT_EQ("/dev/null", report.stdinTarget);
  EXPECT_EQ("/dev/null", report.stdoutTarget);
  EXPECT_EQ("/dev/null", report.stderrTarget);
}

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

TEST(LauncherCandidates, NoneForATextThatReadsAsAnOption) {
  for (const char* text : {"-", "-h", "--version", "--help=x", "-/etc/hosts"}) {
    EXPECT_TRUE(launcherCandidates(text, false, "/home/u").empty()) << text;
    EXPECT_TRUE(launcherCandidates(text, true, "/home/u").empty()) << text;
  }
  // Only the first character counts.
  EXPECT_EQ(4u, launcherCandidates(" -h", false, "/home/u").size());
  EXPECT_EQ(4u, launcherCandidates("a-b", false, "/home/u").size());
}

TEST(LauncherSearchPath, FallsBackToTheSystemFoldersWithoutPath) {
  EXPECT_EQ("/usr/local/bin:/usr/bin:/bin", launcherSearchPath(nullptr));
  EXPECT_EQ("/usr/local/bin:/usr/bin:/bin", launcherSearchPath(""));
  EXPECT_EQ("/opt/x/bin:/usr/bin", launcherSearchPath("/opt/x/bin:/usr/bin"));
  EXPECT_EQ(":/usr/bin", launcherSearchPath(":/usr/bin"));
}

/// PATH unset and the working directory changed for a fixture's lifetime.
class NoPathIn {
 public:
  explicit NoPathIn(const std::filesystem::path& folder) : savedDir_(std::filesystem::current_path()) {
    if (const char* path = ::getenv("PATH")) savedPath_ = path;
    ::unsetenv("PATH");
    std::filesystem::current_path(folder);
  }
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
  NoPathIn noPath(dir.path());
  auto error = startDetached({"zevrin-test-launcher", {}});
  ASSERT_TRUE(error);
  EXPECT_EQ("Failed to execute child process \u201czevrin-test-launcher\u201d (No such file or directory)", *error);
  // A program of the system folders is found as before.
  EXPECT_EQ(std::nullopt, startDetached({"true", {}}));
}

TEST(StartDetached, PassesTheTextAsOneUnchangedArgument) {
  FakeLaunchers fakes;
  fakes.install("xdg-open");
  for (const std::string& text : awkwardTexts()) {
    fakes.forget("xdg-open");
    ASSERT_EQ(std::nullopt, startDetached({"xdg-open", {text}})) << text;
    auto report = fakes.waitForReport("xdg-open");
    ASSERT_TRUE(report) << text;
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
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  char state = 0;
  pid_t parent = 0;
  fields >> state >> parent;
  EXPECT_NE('Z', state);
  EXPECT_NE(::getpid(), parent);
  EXPECT_NE(-1, ::kill(report->pid, 0));
  fakes.release();
}

TEST(StartDetached, WaitsForNoOtherChildOfTheHost) {
  FakeLaunchers fakes;
  fakes.install("xdg-open");
  pid_t child = ::fork();
  ASSERT_NE(-1, child) << std::strerror(errno);
  if (child == 0) ::_exit(7);
  // Let it end without reaping it, so a careless wait would take it.
  siginfo_t info{};
  ASSERT_EQ(0, ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT)) << std::strerror(errno);

  ASSERT_EQ(std::nullopt, startDetached({"xdg-open", {"x"}}));

  int status = 0;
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
  auto error = startDetachedWithSession({"xdg-open", {"x"}}, []() -> pid_t {
    errno = EPERM;
    return -1;
  });
  ASSERT_TRUE(error);
  EXPECT_EQ(std::string("setsid: ") + std::strerror(EPERM), *error);
  // The child ended before exec, so the launcher never ran.
  EXPECT_FALSE(fakes.reported("xdg-open"));
}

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

TEST(StartFirst, SkipsALauncherThatCannotBeExecuted) {
  FakeLaunchers fakes;
  fakes.installNotExecutable("xdg-open");
  fakes.install("gio");
  ASSERT_EQ(std::nullopt, startFirst(launcherCandidates("x", false, "/"), startDetached));
  EXPECT_TRUE(fakes.waitForReport("gio"));
}

TEST(StartFirst, GivesTheLastErrorWhenNoneStarts) {
  FakeLaunchers fakes;
  auto error = startFirst(launcherCandidates("https://example.com", false, "/"), startDetached);
  ASSERT_TRUE(error);
  EXPECT_NE(std::string::npos, error->find("kde-open")) << *error;
  EXPECT_EQ("no launcher to try", startFirst({}, startDetached).value_or(""));
}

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

TEST(OpenWithLauncherChain, StartsNothingForATextThatReadsAsAnOption) {
  FakeLaunchers fakes;
  fakes.install("xdg-open");
  EXPECT_EQ("no launcher to try", openWithLauncherChain("--help", startDetached));
}

TEST(OpenWithLauncherChain, ReportsWhenNothingCanOpen) {
  FakeLaunchers fakes;
  EXPECT_TRUE(openWithLauncherChain("https://example.com/x", startDetached));
}

}  // namespace
}  // namespace platform
