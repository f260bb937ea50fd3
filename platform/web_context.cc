#include "platform/web_context.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "platform/bubblewrap_check.h"
#include "platform/run_end.h"
#include "platform/session_bus_address.h"

namespace platform {
namespace {

// The bubblewrap that Debian's WebKitGTK runs its web processes under.
constexpr const char* kEngineBubblewrap = "/usr/bin/bwrap";

/// Takes the session bus's address out of the environment when it names a
/// socket that is gone. The engine reads the variable itself as it starts its
/// first web process; this runs on the main thread before the first web
/// context exists, so before the engine has any thread of its own.
void forgetGoneSessionBus() {
  const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!address) return;
  std::optional<std::string> socket = sessionBusSocketPath(address);
  struct stat info;
  if (socket && ::lstat(socket->c_str(), &info) != 0) g_unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

// The check's run, from its start to the first web context's wait for it.
// Never destroyed: the run's end may wait for it after static objects are gone.
std::optional<BubblewrapCheck>& startedCheck() {
  static auto* check = new std::optional<BubblewrapCheck>();
  return *check;
}

bool sandboxCanRun() {
  static const bool canRun = [] {
    std::optional<BubblewrapCheck>& started = startedCheck();
    if (!started) started = startBubblewrapCheck(kEngineBubblewrap);
    const std::optional<std::string> why = finishBubblewrapCheck(*started);
    started.reset();
    if (why) {
      std::fprintf(stderr, "the page runs without its sandbox: %s\n", why->c_str());
      std::fflush(stderr);
      return false;
    }
    forgetGoneSessionBus();
    return true;
  }();
  return canRun;
}

/// A run that ends before its first context (a failed start, a second start)
/// waits for the check's bubblewrap, so that it leaves no process behind; what
/// bubblewrap wrote is dropped.
void endUnansweredCheck() {
  std::optional<BubblewrapCheck>& started = startedCheck();
  if (started) finishBubblewrapCheck(*started);
  started.reset();
}

}  // namespace

void startSandboxCheck() {
  if (startedCheck()) return;
  startedCheck() = startBubblewrapCheck(kEngineBubblewrap);
  atRunEnd(endUnansweredCheck);
}

GObjectPtr<WebKitWebContext> newWebContext() {
  const bool sandboxed = sandboxCanRun();
  auto context = GObjectPtr<WebKitWebContext>::adopt(webkit_web_context_new_ephemeral());
  if (sandboxed) webkit_web_context_set_sandbox_enabled(context.get(), TRUE);
  return context;
}

}  // namespace platform
