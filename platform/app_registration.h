#pragma once
// One running instance of an application per desktop session: its identifier
// is registered on the session bus as GTK applications register theirs, and a
// later start hands its activation to the instance that runs.

#include <gtk/gtk.h>

#include <string>

#include "platform/gobject_ptr.h"

namespace platform {

/// Registers `identifier` on the session bus, after the display is open. The
/// result is the running instance's own application (it then receives every
/// later start's activation as "activate", with that start's startup id or
/// activation token applied by GTK), or a remote one when another process holds
/// the identifier. Null when the instance runs on its own: no identifier that
/// the bus takes, no session bus within a second, or a refused registration.
GObjectPtr<GtkApplication> registerApplication(const std::string& identifier);

/// From a later start: asks the running instance to present itself, and
/// returns once the request has left.
void activateRunningInstance(GtkApplication* remote);

}  // namespace platform
