#pragma once
// One item of the application-wide menu as a GTK widget (menu_gtk.cc, which
// also builds the whole menu bar for a window).

#include <gtk/gtk.h>

#include "platform/gobject_ptr.h"
#include "platform/menu.h"

namespace platform {

struct WindowHandle;

/// A window's menu bar and the accelerators its items install.
struct WindowMenuBar {
  GtkWidget* bar = nullptr;  // owned by the window's box; null while no menu is shown
  /// The window's, from its first menu bar on; kept across the bars that
  /// replace it, whose items install their accelerators there again.
  GObjectPtr<GtkAccelGroup> accelerators;
};

/// Shows `menu` as the window's GTK menu bar, at its top, in place of any it
/// shows; activations reach the app's listeners.
void showMenuBar(WindowHandle& window, const MenuBar& menu);

/// A GTK menu item for `item`: its text, whether it can be chosen, and its
/// accelerator, installed in `accelGroup` on the item's "activate" signal and
/// shown beside the text. An accelerator whose key GDK does not know is left
/// out. The caller connects the activation.
GtkWidget* newGtkMenuItem(const MenuItem& item, GtkAccelGroup* accelGroup);

}  // namespace platform
