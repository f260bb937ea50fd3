// Starting a launcher program: the one part of the launcher that starts a
// process (the rules of which launchers to try are in launcher.cc).

#include "platform/launcher.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <glib.h>

#include "platform/gobject_ptr.h"
#include "platform/run_environment.h"

namespace platform {
namespace {

std::string systemError(const char* call, int error) { return std::string(call) + ": " + std::strerror(error); }

/// What the spawned child needs before exec; read in the child, so it holds
/// only plain values.
struct SessionSetup {
  int reportFd;
  pid_t (*newSession)();
};

/// Runs in the grandchild just before exec: async-signal-safe calls only.
/// A failed session call is written as its errno to the report pipe, which
/// exec would otherwise close (it is close-on-exec).
void startSession(gpointer data) {
  const auto* setup = static_cast<const SessionSetup*>(data);
  if (setup->newSession() >= 0) return;
  int error = errno;
  while (::write(setup->reportFd, &error, sizeof error) < 0 && errno == EINTR) {
  }
  ::_exit(127);
}

/// Nothing at end of file (the session call succeeded and exec closed the
/// pipe), else the failure the grandchild wrote as its errno.
std::optional<std::string> readSessionReport(int fd) {
  int error = 0;
  ssize_t got;
  do got = ::read(fd, &error, sizeof error);
  while (got < 0 && errno == EINTR);
  if (got < 0) return systemError("read", errno);
  if (got == 0) return std::nullopt;
  if (got != sizeof error) return std::string("setsid: short report from the child");
  return systemError("setsid", error);
}

/// close(2) on Linux releases the descriptor even when it reports an error, and
/// a pipe end holds no data to lose, so the result cannot change the outcome:
/// a program that started must not be reported as failed (the chain would then
/// start a second one).
void closePipeEnd(int fd) { static_cast<void>(::close(fd)); }

}  // namespace

std::optional<std::string> startDetached(const Candidate& candidate) {
  return startDetachedWithSession(candidate, ::setsid);
}

std::optional<std::string> startDetachedWithSession(const Candidate& candidate, pid_t (*newSession)()) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(candidate.program.c_str()));
  for (const std::string& arg : candidate.args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  int report[2];
  if (::pipe2(report, O_CLOEXEC) < 0) return systemError("pipe2", errno);
  SessionSetup setup{report[1], newSession};

  // g_spawn_async without G_SPAWN_DO_NOT_REAP_CHILD forks an intermediate child
  // that forks the program's process and exits 0 at once; the caller waits
  // (retrying on EINTR) for that child only, and learns of a failed fork or exec
  // through GLib's own close-on-exec pipe. The child setup runs in the
  // grandchild right before exec; GLib's pipe cannot carry its failure, hence
  // the report pipe above. Standard input is /dev/null unless
  // G_SPAWN_CHILD_INHERITS_STDIN is given; GLib 2.74 can also say so.
  // The program gets the user's environment, without what the platform set for
  // its own run. GLib searches the PATH of the environment it is given; with
  // PATH unset it would fall back to a list that ends in the current folder.
  GStrvPtr environment = userEnvironment();
  environment.reset(
      g_environ_setenv(environment.release(), "PATH", launcherSearchPath(g_getenv("PATH")).c_str(), TRUE));
  unsigned flagBits = G_SPAWN_SEARCH_PATH_FROM_ENVP | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL;
#if GLIB_CHECK_VERSION(2, 74, 0)
  flagBits |= G_SPAWN_STDIN_FROM_DEV_NULL;
#endif
  auto flags = static_cast<GSpawnFlags>(flagBits);
  GError* rawError = nullptr;
  gboolean spawned =
      g_spawn_async(nullptr, argv.data(), environment.get(), flags, startSession, &setup, nullptr, &rawError);
  GErrorPtr error(rawError);

  closePipeEnd(report[1]);
  std::optional<std::string> outcome;
  if (!spawned)
    outcome = error ? std::string(error->message) : std::string("g_spawn_async failed");
  else
    outcome = readSessionReport(report[0]);
  closePipeEnd(report[0]);
  return outcome;
}

}  // namespace platform
