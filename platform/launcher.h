#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// One program that may open a text: its name, looked up through PATH, and its
/// arguments after the name.
struct Candidate {
  std::string program;
  std::vector<std::string> args;
};

/// The programs that may open `text`, in the order they are tried: "wslview"
/// with the text's WSL form (only when `wsl`; see wslForm), then "xdg-open"
/// TEXT, "gio" "open" TEXT, "gnome-open" TEXT and "kde-open" TEXT. The text is
/// passed on as one argument, exactly as given. None for a text that begins
/// with "-": every launcher would read it as one of its options.
std::vector<Candidate> launcherCandidates(std::string_view text, bool wsl, const std::optional<std::string>& cwd);

/// The folders a launcher's name is searched in: `path` (the value of PATH),
/// or "/usr/local/bin:/usr/bin:/bin" when it is unset or empty, so that the
/// current folder is never searched unless PATH itself names it.
std::string launcherSearchPath(const char* path);

/// Starts `candidate` detached, without a shell: the name is searched in
/// launcherSearchPath(PATH) as execvp does, and the program gets that PATH in
/// the user's environment (run_environment.h: without what the platform set
/// for its own run); standard input, output and error are /dev/null; the
/// program runs in a session of its own as a grandchild that is not the
/// caller's child (the intermediate child exits at once and is the only
/// process waited for). Returns nothing once the program has been executed, or
/// the error text when it could not be: the exec failure as the child reported
/// it ("Failed to execute child process “NAME” (No such file or directory)"),
/// a fork failure, or "setsid: " and the system's error. Blocks only until that
/// outcome is known; the program's own exit status is never looked at.
std::optional<std::string> startDetached(const Candidate& candidate);

/// startDetached with another session call in place of setsid(2), so that a
/// test can show how its failure is reported. `newSession` runs between fork
/// and exec and must be async-signal-safe.
std::optional<std::string> startDetachedWithSession(const Candidate& candidate, pid_t (*newSession)());

/// How a launcher is started: nothing once it started, else the error text.
/// startDetached in the program; the bridge fuzzer passes a recorder, so the
/// launcher rules run as they do in the program and nothing is ever started.
using LauncherStart = std::function<std::optional<std::string>(const Candidate&)>;

/// Starts the candidates in order with `start` until one starts; returns
/// nothing then, or the last candidate's error when none starts ("no launcher
/// to try" for an empty list).
std::optional<std::string> startFirst(const std::vector<Candidate>& candidates, const LauncherStart& start);

/// Opens `text` with the first launcher that `start` starts: the candidates
/// for this system (isWsl(), the working directory) tried with startFirst.
/// Reads no environment variable itself; only the PATH search does. A text
/// that begins with "-" starts nothing ("no launcher to try").
std::optional<std::string> openWithLauncherChain(std::string_view text, const LauncherStart& start);

}  // namespace platform
