#pragma once
// A container that asks for no more room than its child's minimum, and can
// hold a picture beneath its child.

#include <gtk/gtk.h>

namespace platform {

/// A new GtkBin whose natural size is its minimum size, allocating its child all
/// of its own room. A web view asks for its page's height as its natural size,
/// which would size a window that takes its size from its content (one that
/// cannot be resized, mapped after the page has loaded); inside this bin the
/// window keeps the size it was given. Floating reference, as gtk_*_new.
GtkWidget* minimumSizeBinNew();

/// Draws `picture` (at the bin's top left) beneath the child, which covers it
/// wherever it draws; null takes it away. The bin holds its own reference.
void minimumSizeBinSetPicture(GtkWidget* bin, cairo_surface_t* picture);

}  // namespace platform
