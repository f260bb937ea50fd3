#include "platform/web_context.h"

#include <cstdio>
#include <string>

#include "platform/bubblewrap_check.h"
#include "platform/run_end.h"
#include "platform/session_bus_address.h"

namespace platform {
namespace {

// The bubblewrap that Debian's WebKitGTK runs its web processes under.
constexpr const char* kEngineBubblewrap = "/usr/bin/bwrap";

/// Takes the session bus's address out of the environment unless a connection
/// to it succeeds. The engine's D-Bus proxy binds the socket's folder into its
/// sandbox from the address: a path that is gone ends the program, and a path
/// that is a folder in / makes bubblewrap write its .flatpak-info into the
/// machine's /, or end the program where it may not. The engine reads the
/// variable itself as it starts its first web process; this runs on the main
/// thread before the first web context exists, so before the engine has any
/// thread of its own.
void forgetSilentSessionBus() {
  const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && !sessionBusAnswers(address)) g_unsetenv("DBUS_SESSION_BUS_ADDRESS");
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
    forgetSilentSessionBus();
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
