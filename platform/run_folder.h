#pragma once
// What a run leaves on disk: nothing. The engine keeps runtime files in GLib's
// user runtime folder and never removes them (its sandbox's report on each web
// process, .flatpak/webkit-PID-N/bwrapinfo.json; webkitgtk/ for its D-Bus
// proxies' sockets); without XDG_RUNTIME_DIR that folder is the home's cache
// folder, where dconf's change marker goes too. Mesa, which GTK loads to
// probe OpenGL, makes its shader cache under the home.

#include <sys/types.h>

#include <string>
#include <string_view>

namespace platform {

/// Makes the run's folders and has them removed as the run ends (run_end.h).
/// Once per process, before any GLib call reads the user's folders (the
/// builder's first act):
/// - without XDG_RUNTIME_DIR (or with it empty), a runtime folder of the run's
///   own, mode 0700 under GLib's temporary folder, is set as XDG_RUNTIME_DIR
///   for the run (setForRun: a program started for the user gets none), and
///   removed whole; where it cannot be made, one line on standard error says
///   so and the run goes on as before;
/// - with it, what the engine made there for this process is removed, and
///   .flatpak and webkitgtk themselves when this run made them and they are empty;
/// - where no runtime folder of its own can be made, GLib gives the engine the
///   home's cache folder instead: the same is removed from there, and
///   webkitgtk with the D-Bus proxies' sockets in it, dconf's marker and the
///   cache folder itself when this run made them, so that the home is left as
///   it was;
/// - Mesa's shader cache is off for the run (MESA_SHADER_CACHE_DISABLE), so
///   that nothing is written under the home; it holds nothing in a run that
///   draws in software.
void prepareRunFolders();

/// Whether `name`, in a runtime folder's .flatpak, is what the engine made for
/// a sandboxed web process of the process `pid`: "webkit-PID-N", N decimal.
bool isEngineInstanceOf(std::string_view name, pid_t pid);

/// What a run removes as it ends.
struct RunLeftovers {
  /// A runtime folder made for the run: removed with all it holds.
  std::string ownRuntime;
  /// The user's runtime folder: only what the engine made there for `pid`.
  std::string userRuntime;
  pid_t pid = 0;
  /// Whether .flatpak and webkitgtk were in userRuntime as the run began.
  bool flatpakExisted = true;
  bool webkitgtkExisted = true;
  /// Whether userRuntime is the home's cache folder, standing in for a
  /// runtime folder; then whether dconf and the folder itself were there.
  bool inHome = false;
  bool dconfExisted = true;
  bool folderExisted = true;
};

/// Removes `run`'s leftovers; what is already gone is no error. Follows no
/// symbolic link and leaves other file systems alone.
void removeLeftovers(const RunLeftovers& run);

}  // namespace platform
