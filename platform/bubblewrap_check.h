#pragma once
// Whether the engine's bubblewrap can make the web process's sandbox here,
// asked before the sandbox is turned on: where it cannot, the engine ends the
// whole program as it starts its first web process.

#include <gio/gio.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/gobject_ptr.h"

namespace platform {

/// A run of bubblewrap as `bubblewrapCannotRun` makes it, started and not yet
/// waited for, so that it runs beside the rest of the start.
struct BubblewrapCheck {
  std::string bubblewrap;
  GObjectPtr<GSubprocess> process;
  /// Why the run could not be started; then there is no process.
  std::optional<std::string> notStarted;
};

/// Starts the run of `bubblewrapCannotRun`; `finishBubblewrapCheck` gives its answer.
BubblewrapCheck startBubblewrapCheck(const std::string& bubblewrap);

/// Waits for `check`'s run to end and gives `bubblewrapCannotRun`'s answer.
std::optional<std::string> finishBubblewrapCheck(BubblewrapCheck& check);

/// Runs `bubblewrap` once with every namespace that the engine's own runs of
/// it ask for, since the failure of any of them ends the program: the web
/// process's run asks for new PID, UTS and network namespaces (and under
/// Wayland an IPC namespace; under X11 it shares the program's, for the X
/// server's shared memory), the run of its D-Bus proxy for new PID, UTS and IPC
/// namespaces, and each has a mount namespace of its own. Inside, /bin/true
/// runs with its own /proc and /dev, under a seccomp filter (one that allows
/// everything), with /usr and the library folders bound read-only. Nothing
/// when that ran and exited 0; else why not, in the words of
/// `describeBubblewrapFailure`. Blocks until bubblewrap has ended; what it
/// writes is kept off the program's own output.
std::optional<std::string> bubblewrapCannotRun(const std::string& bubblewrap);

/// The reason given for a bubblewrap run that failed, from its wait status (as
/// waitpid reports it) and what it wrote on standard error: the last line
/// there that holds more than spaces, trimmed, else the exit status or the
/// signal that ended it. For example "/usr/bin/bwrap cannot make its
/// namespaces here (bwrap: setting up uid map: Permission denied)".
std::string describeBubblewrapFailure(std::string_view bubblewrap, int waitStatus, std::string_view errorOutput);

}  // namespace platform
