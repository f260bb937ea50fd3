#include "platform/bubblewrap_check.h"

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <gio/gio.h>

#include "platform/gobject_ptr.h"

namespace platform {
namespace {

// The descriptor the seccomp filter reaches bubblewrap on.
constexpr int kSeccompFd = 3;

// Newline is left out because lastLineWithText has already cut the text there; the '\r' of a
// "\r\n" ending is trimmed here.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Walks backwards from the end, dropping one line a turn: "a\nb: denied\n \n" gives "", then " ",
// then "b: denied", which is returned. The result points into `text`, so the caller must copy it
// before that text goes away.
std::string_view lastLineWithText(std::string_view text) {
  while (!text.empty()) {
    std::size_t newline = text.rfind('\n');
    std::string_view line = newline == std::string_view::npos ? text : text.substr(newline + 1);
    if (!trimmed(line).empty()) return trimmed(line);
    text = newline == std::string_view::npos ? std::string_view() : text.substr(0, newline);
  }
  return {};
}

/// A pipe whose read end holds a seccomp program that allows every call, so
/// that bubblewrap installs a filter as it does for the engine; -1 on failure,
/// with errno saying why.
int allowAllFilter() {
  static constexpr sock_filter kAllowAll = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) < 0) return -1;
  ssize_t written;
  do written = ::write(ends[1], &kAllowAll, sizeof kAllowAll);
  while (written < 0 && errno == EINTR);
  // errno as write(2) left it, or EIO for a short write (a pipe takes these
  // few bytes whole): the closes below may change it.
  const int writeError = written < 0 ? errno : EIO;
  ::close(ends[1]);
  if (written != static_cast<ssize_t>(sizeof kAllowAll)) {
    ::close(ends[0]);
    errno = writeError;
    return -1;
  }
  return ends[0];
}

}  // namespace

std::string describeBubblewrapFailure(std::string_view bubblewrap, int waitStatus, std::string_view errorOutput) {
  std::string reason(lastLineWithText(errorOutput));
  // With no usable line the raw wait status is decoded: 256 gives "it exited with status 1", 9
  // gives "it was ended by signal 9".
  if (reason.empty()) {
    if (WIFSIGNALED(waitStatus))
      reason = "it was ended by signal " + std::to_string(WTERMSIG(waitStatus));
    else
      reason = "it exited with status " + std::to_string(WEXITSTATUS(waitStatus));
  }
  return std::string(bubblewrap) + " cannot make its namespaces here (" + reason + ")";
}

BubblewrapCheck startBubblewrapCheck(const std::string& bubblewrap) {
  BubblewrapCheck check{bubblewrap, {}, {}};
  int filter = allowAllFilter();
  if (filter < 0) {
    check.notStarted = "the seccomp filter for " + bubblewrap + " cannot be made: " + std::strerror(errno);
    return check;
  }
  const std::string filterFd = std::to_string(kSeccompFd);
  // Every namespace of the engine's runs (bubblewrap_check.h), with the mounts
  // and the filter they have. Dying with its parent is this run's own: should
  // the program end first, the check goes with it.
  const char* argv[] = {bubblewrap.c_str(),
                        "--die-with-parent",
                        "--unshare-pid",
                        "--unshare-uts",
                        "--unshare-ipc",
                        "--unshare-net",
                        "--ro-bind",
                        "/usr",
                        "/usr",
                        "--ro-bind-try",
                        "/lib",
                        "/lib",
                        "--ro-bind-try",
                        "/lib64",
                        "/lib64",
                        "--ro-bind-try",
                        "/bin",
                        "/bin",
                        "--proc",
                        "/proc",
                        "--dev",
                        "/dev",
                        "--seccomp",
                        filterFd.c_str(),
                        "--",
                        "/bin/true",
                        nullptr};
  // Left with the descriptors the program holds, GLib starts bubblewrap with
  // posix_spawn(3) rather than fork(2), which first copies the page tables of
  // the engine's libraries: 3 ms of the start's main thread. The start runs
  // the check before the display is opened, when the program holds no
  // descriptor of its own but its standard ones and the check's pipes; GLib,
  // GTK and the engine open theirs close-on-exec.
  auto launcher = GObjectPtr<GSubprocessLauncher>::adopt(g_subprocess_launcher_new(static_cast<GSubprocessFlags>(
      G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_PIPE | G_SUBPROCESS_FLAGS_INHERIT_FDS)));
  g_subprocess_launcher_take_fd(launcher.get(), filter, kSeccompFd);
  GError* rawError = nullptr;
  check.process = GObjectPtr<GSubprocess>::adopt(g_subprocess_launcher_spawnv(launcher.get(), argv, &rawError));
  GErrorPtr error(rawError);
  if (!check.process)
    check.notStarted = bubblewrap + " cannot be started (" + (error ? error->message : "no reason given") + ")";
  return check;
}

std::optional<std::string> finishBubblewrapCheck(BubblewrapCheck& check) {
  if (!check.process) return check.notStarted;
  GSubprocess* process = check.process.get();
  GBytes* rawOutput = nullptr;
  // Should reading fail, the status still tells; communicate has waited for the end.
  if (!g_subprocess_communicate(process, nullptr, nullptr, nullptr, &rawOutput, nullptr))
    g_subprocess_wait(process, nullptr, nullptr);
  // Stays empty when nothing could be read, and the description then falls back to the status.
  GBytesPtr errorBytes(rawOutput);
  std::string_view errorOutput;
  if (errorBytes) {
    gsize size = 0;
    // errorOutput is a view into these bytes, so errorBytes has to outlive the description built
    // below.
    const void* data = g_bytes_get_data(errorBytes.get(), &size);
    if (data) errorOutput = std::string_view(static_cast<const char*>(data), size);
  }
  const int status = g_subprocess_get_status(process);
  // Both tests are needed: a run killed by signal 9 has status 9, whose exit-status bits are also
  // 0 and would pass for success.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::nullopt;
  return describeBubblewrapFailure(check.bubblewrap, status, errorOutput);
}

std::optional<std::string> bubblewrapCannotRun(const std::string& bubblewrap) {
  BubblewrapCheck check = startBubblewrapCheck(bubblewrap);
  return finishBubblewrapCheck(check);
}

}  // namespace platform
