#pragma once
// What a run undoes as it ends, however it ends: a normal exit (std::exit, a
// return from main, a library's exit), the abort of a failed start, or a
// signal that ends programs (a closed terminal, Ctrl+C, a logout).

namespace platform {

/// Adds `step` to what the run does as it ends; the steps run once, the last
/// added first. Main thread. The first call installs them as an exit handler.
void atRunEnd(void (*step)());

/// Runs the steps not yet run: abortWithDiagnostic's last act before the abort,
/// and the exit handler. A step writes nothing and starts nothing.
void endRun();

/// Has a hang-up, an interrupt or a termination signal that comes while the
/// thread-default main loop runs end the run (endRun) and then the process, by
/// that signal's own default action, so that it still ends as the signal says.
void endRunOnSignals();

}  // namespace platform
