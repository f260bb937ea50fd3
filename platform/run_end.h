#pragma once
// What a run undoes as it ends, however it ends: a normal exit (std::exit, a
// return from main, a library's exit) or the abort of a failed start.

namespace platform {

/// Adds `step` to what the run does as it ends; the steps run once, the last
/// added first. Main thread. The first call installs them as an exit handler.
void atRunEnd(void (*step)());

/// Runs the steps not yet run: abortWithDiagnostic's last act before the abort,
/// and the exit handler. A step writes nothing and starts nothing.
void endRun();

}  // namespace platform
