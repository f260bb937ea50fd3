#pragma once
// One item of the application-wide menu as a GTK widget (menu_gtk.cc, which
// also builds the whole menu bar for a window).

#include <gtk/gtk.h>

#include "platform/menu.h"

namespace platform {

/// A GTK menu item for `item`: its text, whether it can be chosen, and its
/// accelerator, installed in `accelGroup` on the item's "activate" signal and
/// shown beside the text. An accelerator whose key GDK does not know is left
/// out. The caller connects the activation.
GtkWidget* newGtkMenuItem(const MenuItem& item, GtkAccelGroup* accelGroup);

}  // namespace platform
