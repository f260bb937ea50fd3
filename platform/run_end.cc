/*
 * Keeps a last-in, first-out list of cleanup functions that atRunEnd fills and endRun drains,
 * whether exit, a direct call or a signal brings it there. A second endRun finds only what is
 * still pending.
 */
#include "platform/run_end.h"

#include <csignal>
#include <cstdlib>
#include <vector>

#include <glib-unix.h>

namespace platform {
namespace {

// Never destroyed: the exit handler reads it after static objects are gone.
std::vector<void (*)()>& steps() {
  static auto* registered = new std::vector<void (*)()>();
  return *registered;
}

}  // namespace

void atRunEnd(void (*step)()) {
  static const bool installed = std::atexit(endRun) == 0;
  static_cast<void>(installed);
  steps().push_back(step);
}

void endRun() {
  auto& pending = steps();
  while (!pending.empty()) {
    void (*step)() = pending.back();
    // Removed before it runs, so a step that leads back into endRun is not repeated.
    pending.pop_back();
    step();
  }
}

void endRunOnSignals() {
  for (int signal : {SIGHUP, SIGINT, SIGTERM})
    g_unix_signal_add(
        signal,
        [](gpointer data) -> gboolean {
          const int received = GPOINTER_TO_INT(data);
          endRun();
          // The default action must be back in place, or raise would only reach GLib's handler
          // again.
          std::signal(received, SIG_DFL);
          std::raise(received);
          return G_SOURCE_REMOVE;
        },
        GINT_TO_POINTER(signal));
}

}  // namespace platform
