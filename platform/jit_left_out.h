#pragma once
// The program's own process runs no script of the page: the page's scripts run
// in the engine's web process. Yet the engine starts JavaScriptCore in the
// program too (for the values that scripts' results and the page's messages
// arrive as), and with its JIT, which there compiles nothing: about 1.3 MiB of
// PSS for its executable memory and its compilers' code.

namespace platform {

/// Turns JavaScriptCore's JIT off in this process alone, before the engine
/// starts it (the first web context): the web process keeps its JIT, which the
/// page's typing needs. Once per process, on the main thread.
void leaveJitOut();

}  // namespace platform
