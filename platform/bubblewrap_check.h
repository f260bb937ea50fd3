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

/// Runs `bubblewrap` once as the engine runs it for a web process: new PID,
/// UTS, IPC and network namespaces (a mount namespace always), its own /proc
/// and /dev, a seccomp filter (one that allows everything), and /bin/true
/// inside, with /usr and the library folders bound read-only. Nothing when
/// that ran and exited 0; else why not, in the words of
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
