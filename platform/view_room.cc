/*
 * Defines a GtkBin subclass that reports its child's minimum size as its natural size, hands the
 * child its whole allocation and paints an optional cairo surface beneath it. The class
 * initialiser installs these overrides, and the public functions create a room and change its
 * picture. References to the surface are taken and dropped in setPicture alone.
 */
#include "platform/view_room.h"

namespace {

struct ViewRoom {
  GtkBin parent;
  cairo_surface_t* picture;  // owned; null when none
};
struct ViewRoomClass {
  GtkBinClass parent;
};

G_DEFINE_TYPE(ViewRoom, view_room, GTK_TYPE_BIN)

// Each size request of the child, with its natural size set to its minimum.
void preferredWidth(GtkWidget* widget, gint* minimum, gint* natural) {
  // A child with minimum 200 and natural 900 yields 200 for both; a missing or hidden child yields
  // 0.
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
  *minimum = 0;
  if (child && gtk_widget_get_visible(child)) gtk_widget_get_preferred_width(child, minimum, nullptr);
  *natural = *minimum;
}

void preferredHeight(GtkWidget* widget, gint* minimum, gint* natural) {
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
  *minimum = 0;
  if (child && gtk_widget_get_visible(child)) gtk_widget_get_preferred_height(child, minimum, nullptr);
  *natural = *minimum;
}

// The offered width is ignored, so the answer is the same minimum height at any width.
void preferredHeightForWidth(GtkWidget* widget, gint, gint* minimum, gint* natural) {
  preferredHeight(widget, minimum, natural);
}

void preferredWidthForHeight(GtkWidget* widget, gint, gint* minimum, gint* natural) {
  preferredWidth(widget, minimum, natural);
}

void sizeAllocate(GtkWidget* widget, GtkAllocation* allocation) {
  // The room has no window of its own, so parent and child share coordinates and the child can
  // take the same rectangle unshifted.
  gtk_widget_set_allocation(widget, allocation);
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
  if (child && gtk_widget_get_visible(child)) gtk_widget_size_allocate(child, allocation);
}

// The picture first, the child over it: where the child draws nothing, the picture shows.
gboolean draw(GtkWidget* widget, cairo_t* cr) {
  if (cairo_surface_t* picture = reinterpret_cast<ViewRoom*>(widget)->picture) {
    // Saving and restoring keeps the picture from remaining the source when the child is drawn.
    cairo_save(cr);
    cairo_set_source_surface(cr, picture, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
  }
  return GTK_WIDGET_CLASS(view_room_parent_class)->draw(widget, cr);
}

void setPicture(ViewRoom* room, cairo_surface_t* picture) {
  // The new reference is taken before the old one is dropped, so setting the picture already held
  // cannot free it.
  if (picture) cairo_surface_reference(picture);
  if (room->picture) cairo_surface_destroy(room->picture);
  room->picture = picture;
}

void finalize(GObject* object) {
  setPicture(reinterpret_cast<ViewRoom*>(object), nullptr);
  G_OBJECT_CLASS(view_room_parent_class)->finalize(object);
}

void view_room_class_init(ViewRoomClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = finalize;
  GtkWidgetClass* widget = GTK_WIDGET_CLASS(klass);
  widget->draw = draw;
  widget->get_preferred_width = preferredWidth;
  widget->get_preferred_height = preferredHeight;
  widget->get_preferred_height_for_width = preferredHeightForWidth;
  widget->get_preferred_width_for_height = preferredWidthForHeight;
  widget->size_allocate = sizeAllocate;
}

void view_room_init(ViewRoom* room) {
  gtk_widget_set_has_window(GTK_WIDGET(room), FALSE);
  room->picture = nullptr;
}

}  // namespace

namespace platform {

GtkWidget* viewRoomNew() { return GTK_WIDGET(g_object_new(view_room_get_type(), nullptr)); }

void viewRoomSetPicture(GtkWidget* room, cairo_surface_t* picture) {
  setPicture(reinterpret_cast<ViewRoom*>(room), picture);
  // The redraw makes a new picture, or its removal, show.
  gtk_widget_queue_draw(room);
}

}  // namespace platform
