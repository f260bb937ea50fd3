/*
 * Checks detectWsl, which tells from files under a proc folder and a .dockerenv path whether the
 * process runs in WSL and not in a Docker container; isWsl, the answer for this process; and
 * wslForm, which rewrites an absolute path relative to a working directory. The detection cases
 * lay out a fake tree in a TempDir and pass its paths in a WslProbe. A default WslProbe is
 * compared with isWsl instead.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/wsl.h"
#include "tests/unit/fixtures/platform_temp_dir.h"

namespace platform {
namespace {

using testing::TempDir;

/// One file of the fake /proc: nothing = absent, a text = its contents; the
/// word "<dir>" puts a folder there, which open(2) accepts and read(2) refuses.
using FakeFile = std::optional<std::string>;

struct WslCase {
  const char* name;
  FakeFile osrelease;
  FakeFile version;
  FakeFile cgroup;
  bool dockerenv;
  bool expected;
};

void place(const TempDir& dir, const std::string& name, const FakeFile& file) {
  // An absent file differs from an empty one: "" goes on to create an empty file, which counts as
  // read.
  if (!file) return;
  if (*file == "<dir>")
    std::filesystem::create_directories(dir / name);
  else
    dir.write(name, *file);
}

// The two WSL kernels spell "microsoft" with different capitals, so the search has to ignore case.
constexpr const char* kWsl2 = "5.15.153.1-microsoft-standard-WSL2\n";
constexpr const char* kWsl1 = "4.4.0-19041-Microsoft\n";
constexpr const char* kDebian = "6.1.0-13-amd64\n";
constexpr const char* kWslVersion = "Linux version 4.4.0-19041-Microsoft (Microsoft@Microsoft.com) (gcc 5.4.0)\n";
constexpr const char* kPlainCgroup = "0::/user.slice/user-1000.slice/session-2.scope\n";

TEST(Wsl, DetectsFromTheProcFiles) {
  // A readable osrelease decides alone, even when empty; version is asked only when osrelease is
  // absent or cannot be read. Docker then overrules a WSL kernel, either by .dockerenv or by
  // "docker" in the cgroup text, which is matched in lower case only: "0::/Docker/abc" does not
  // count. A cgroup file that cannot be read is taken as no container.
  const WslCase cases[] = {
      {"wsl2 osrelease", kWsl2, {}, kPlainCgroup, false, true},
      {"wsl1 osrelease", kWsl1, {}, {}, false, true},
      {"upper case", "4.4.0-MICROSOFT", {}, {}, false, true},
      {"word alone", "microsoft", {}, {}, false, true},
      {"plain kernel", kDebian, {}, kPlainCgroup, false, false},
      {"broken word", "4.4.0-micro-soft", {}, {}, false, false},
      {"short word", "4.4.0-microsof", {}, {}, false, false},
      {"empty osrelease", "", kWslVersion, {}, false, false},
      {"osrelease read wins over version", kDebian, kWslVersion, {}, false, false},
      {"osrelease absent, version says wsl", {}, kWslVersion, {}, false, true},
      {"osrelease unreadable, version says wsl", "<dir>", kWslVersion, {}, false, true},
      {"osrelease absent, plain version", {}, "Linux version 6.1.0-13-amd64\n", {}, false, false},
      {"nothing readable", {}, {}, {}, false, false},
      {"both unreadable", "<dir>", "<dir>", {}, false, false},
      {"dockerenv", kWsl2, {}, kPlainCgroup, true, false},
      {"docker cgroup", kWsl2, {}, "12:pids:/docker/3f1c\n0::/docker/3f1c\n", false, false},
      {"docker cgroup without dockerenv, wsl1", kWsl1, {}, "1:name=systemd:/docker/abc", false, false},
      {"cgroup unreadable", kWsl2, {}, "<dir>", false, true},
      {"cgroup word in other case", kWsl2, {}, "0::/Docker/abc\n", false, true},
  };
  for (const auto& c : cases) {
    // A new folder for each case, so that no file from the case before can sway the answer.
    TempDir dir;
    place(dir, "proc/sys/kernel/osrelease", c.osrelease);
    place(dir, "proc/version", c.version);
    place(dir, "proc/self/cgroup", c.cgroup);
    if (c.dockerenv) dir.write(".dockerenv", "");
    WslProbe probe{dir / "proc", dir / ".dockerenv"};
    EXPECT_EQ(c.expected, detectWsl(probe)) << c.name;
  }
}

TEST(Wsl, DockerenvCountsWhateverItIs) {
  TempDir dir;
  dir.write("proc/sys/kernel/osrelease", kWsl2);
  // A folder stands where the file would be, so the answer can rest only on the path existing, not
  // on reading it.
  std::filesystem::create_directories(dir / ".dockerenv");
  EXPECT_FALSE(detectWsl(WslProbe{dir / "proc", dir / ".dockerenv"}));
}

TEST(Wsl, ProcessAnswerMatchesTheRealFilesAndStays) {
  // The right answer depends on the machine the test runs on, so it is compared with a fresh
  // detection and then with a second call, not with a fixed value.
  bool first = isWsl();
  EXPECT_EQ(detectWsl(WslProbe{}), first);
  EXPECT_EQ(first, isWsl());
}

TEST(Wsl, FormRewritesAbsolutePathsRelativeToTheWorkingDirectory) {
  struct Case {
    const char* text;
    std::optional<std::string> cwd;
    const char* form;
  };
  // Paths are compared by whole components: "/home/us" and "/home/user" share only "/home", which
  // gives "../us". Doubled slashes, "." and ".." are resolved first, so "/a/../b" is "/b" and from
  // "/a" becomes "../b". Without an absolute working directory, or when the text does not start
  // with "/", the text comes back unchanged.
  const Case cases[] = {
      {"/home/u/file.txt", "/home/u", "file.txt"},
      {"/home/u/a/b", "/home/u", "a/b"},
      {"/home/u", "/home/u", "."},
      {"/home/u/", "/home/u", "."},
      {"/home/u", "/home/u/", "."},
      {"/home", "/home/u", ".."},
      {"/", "/home/u", "../.."},
      {"/", "/", "."},
      {"/x", "/", "x"},
      {"/etc/hosts", "/home/u", "../../etc/hosts"},
      {"/home/user2/x", "/home/user", "../user2/x"},
      {"/home/us", "/home/user", "../us"},
      {"/a//b/./c", "/a", "b/c"},
      {"/a/../b", "/a", "../b"},
      {"/a b/ü.txt", "/a b", "ü.txt"},
      {"/mnt/c/Users/me", "/home/me/project", "../../../mnt/c/Users/me"},
      {"/x", std::nullopt, "/x"},
      {"/x", "relative/dir", "/x"},
      {"/x", "", "/x"},
      {"https://example.com/a", "/home/u", "https://example.com/a"},
      {"file:///etc/hosts", "/home/u", "file:///etc/hosts"},
      {"relative/path", "/home/u", "relative/path"},
      {" /leading-space", "/home/u", " /leading-space"},
      {"", "/home/u", ""},
      {"", std::nullopt, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.form, wslForm(c.text, c.cwd)) << c.text << " from " << c.cwd.value_or("(none)");
}

}  // namespace
}  // namespace platform
