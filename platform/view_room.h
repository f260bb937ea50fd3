#pragma once
// The room a window gives its web view. It has two jobs: it keeps the window
// at the size it was given, whatever height the page asks for, and it can show
// a picture of the page beneath the view until the view paints.

#include <gtk/gtk.h>

namespace platform {

/// A new GtkBin whose natural size is its minimum size, allocating its child all
/// of its own room. A web view asks for its page's height as its natural size,
/// which would size a window that takes its size from its content (one that
/// cannot be resized, mapped after the page has loaded); inside this bin the
/// window keeps the size it was given. Floating reference, as gtk_*_new.
GtkWidget* viewRoomNew();

/// Draws `picture` (at the room's top left) beneath the child, which covers it
/// wherever it draws; null takes it away. The room holds its own reference.
void viewRoomSetPicture(GtkWidget* room, cairo_surface_t* picture);

}  // namespace platform
