#pragma once
// The web context a window's view runs in.

#include <webkit2/webkit2.h>

#include "platform/gobject_ptr.h"

namespace platform {

/// A new web context, for a view not yet created:
/// - ephemeral: the engine keeps no cache, cookies or storage on disk;
/// - its web processes run in the engine's sandbox (bubblewrap: namespaces of
///   their own, no network, none of the user's files, a seccomp filter) where
///   bubblewrap can make its namespaces. The first call asks it once for the
///   process (bubblewrap_check.h); where it cannot, every context runs without
///   the sandbox, and that call writes one line on standard error saying so
///   and why.
/// - A sandboxed context's proxy for the session bus would fail to start on an
///   address in the environment whose socket is gone, ending the program: the
///   first call then takes DBUS_SESSION_BUS_ADDRESS out of the environment (no
///   bus answers there; the registration on the bus has been tried already).
GObjectPtr<WebKitWebContext> newWebContext();

/// Starts the first context's check of bubblewrap early, so that it runs while
/// the rest of the start goes on (the display opened, the session bus asked);
/// the first newWebContext waits for its answer. Once per process, on the main
/// thread; without it, the first newWebContext runs the check itself. A run
/// that ends before that waits for the check as it ends (run_end.h).
void startSandboxCheck();

}  // namespace platform
