/*
 * Implements a single-child GTK container that reports its child's minimum as its natural size
 * too. GTK reaches these functions through the class table filled in minimum_size_bin_class_init:
 * sizing and allocation go on to the child, and drawing paints the stored picture before chaining
 * up to the parent class. Both the public setter and finalize go through setPicture, which keeps
 * the picture's reference count.
 */
#include "platform/minimum_size_bin.h"

namespace {

struct MinimumSizeBin {
  // Must stay the first member: GObject's casts between a type and its parent rely on both
  // starting at the same address.
  GtkBin parent;
  cairo_surface_t* picture;  // owned; null when none
};
struct MinimumSizeBinClass {
  GtkBinClass parent;
};

// Also defines minimum_size_bin_get_type and minimum_size_bin_parent_class, and finds the two init
// functions below by their names.
G_DEFINE_TYPE(MinimumSizeBin, minimum_size_bin, GTK_TYPE_BIN)

// Each size request of the child, with its natural size set to its minimum.
void preferredWidth(GtkWidget* widget, gint* minimum, gint* natural) {
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
  *minimum = 0;
  // With no child, or a hidden one, both sizes stay 0.
  if (child && gtk_widget_get_visible(child)) gtk_widget_get_preferred_width(child, minimum, nullptr);
  *natural = *minimum;
}

void preferredHeight(GtkWidget* widget, gint* minimum, gint* natural) {
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
  *minimum = 0;
  if (child && gtk_widget_get_visible(child)) gtk_widget_get_preferred_height(child, minimum, nullptr);
  *natural = *minimum;
}

// The width is ignored: the answer is the child's minimum height whatever room is offered.
void preferredHeightForWidth(GtkWidget* widget, gint, gint* minimum, gint* natural) {
  preferredHeight(widget, minimum, natural);
}

void preferredWidthForHeight(GtkWidget* widget, gint, gint* minimum, gint* natural) {
  preferredWidth(widget, minimum, natural);
}

// The bin has no GDK window of its own, so the child's rectangle is in the same coordinates and is
// passed on unchanged.
void sizeAllocate(GtkWidget* widget, GtkAllocation* allocation) {
  gtk_widget_set_allocation(widget, allocation);
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
  if (child && gtk_widget_get_visible(child)) gtk_widget_size_allocate(child, allocation);
}

// The picture first, the child over it: where the child draws nothing, the picture shows.
gboolean draw(GtkWidget* widget, cairo_t* cr) {
  if (cairo_surface_t* picture = reinterpret_cast<MinimumSizeBin*>(widget)->picture) {
    // Saved and restored so that the picture does not remain the cairo source when the child
    // draws.
    cairo_save(cr);
    cairo_set_source_surface(cr, picture, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
  }
  return GTK_WIDGET_CLASS(minimum_size_bin_parent_class)->draw(widget, cr);
}

void setPicture(MinimumSizeBin* bin, cairo_surface_t* picture) {
  // The new reference is taken before the old one is dropped. Setting the same picture again, with
  // the bin holding its last reference, thus goes from 1 to 2 and back to 1 instead of reaching 0.
  if (picture) cairo_surface_reference(picture);
  if (bin->picture) cairo_surface_destroy(bin->picture);
  bin->picture = picture;
}

void finalize(GObject* object) {
  // Before chaining up, since the parent's finalize ends with the instance's memory being freed.
  setPicture(reinterpret_cast<MinimumSizeBin*>(object), nullptr);
  G_OBJECT_CLASS(minimum_size_bin_parent_class)->finalize(object);
}

void minimum_size_bin_class_init(MinimumSizeBinClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = finalize;
  GtkWidgetClass* widget = GTK_WIDGET_CLASS(klass);
  widget->draw = draw;
  widget->get_preferred_width = preferredWidth;
  widget->get_preferred_height = preferredHeight;
  widget->get_preferred_height_for_width = preferredHeightForWidth;
  widget->get_preferred_width_for_height = preferredWidthForHeight;
  widget->size_allocate = sizeAllocate;
}

void minimum_size_bin_init(MinimumSizeBin* bin) {
  gtk_widget_set_has_window(GTK_WIDGET(bin), FALSE);
  bin->picture = nullptr;
}

}  // namespace

namespace platform {

GtkWidget* minimumSizeBinNew() { return GTK_WIDGET(g_object_new(minimum_size_bin_get_type(), nullptr)); }

void minimumSizeBinSetPicture(GtkWidget* bin, cairo_surface_t* picture) {
  setPicture(reinterpret_cast<MinimumSizeBin*>(bin), picture);
  gtk_widget_queue_draw(bin);
}

}  // namespace platform
