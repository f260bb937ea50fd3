#include "platform/minimum_size_bin.h"

namespace {

struct MinimumSizeBin {
  GtkBin parent;
};
struct MinimumSizeBinClass {
  GtkBinClass parent;
};

G_DEFINE_TYPE(MinimumSizeBin, minimum_size_bin, GTK_TYPE_BIN)

// Each size request of the child, with its natural size set to its minimum.
void preferredWidth(GtkWidget* widget, gint* minimum, gint* natural) {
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

void preferredHeightForWidth(GtkWidget* widget, gint, gint* minimum, gint* natural) {
  preferredHeight(widget, minimum, natural);
}

void preferredWidthForHeight(GtkWidget* widget, gint, gint* minimum, gint* natural) {
  preferredWidth(widget, minimum, natural);
}

void sizeAllocate(GtkWidget* widget, GtkAllocation* allocation) {
  gtk_widget_set_allocation(widget, allocation);
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
  if (child && gtk_widget_get_visible(child)) gtk_widget_size_allocate(child, allocation);
}

void minimum_size_bin_class_init(MinimumSizeBinClass* klass) {
  GtkWidgetClass* widget = GTK_WIDGET_CLASS(klass);
  widget->get_preferred_width = preferredWidth;
  widget->get_preferred_height = preferredHeight;
  widget->get_preferred_height_for_width = preferredHeightForWidth;
  widget->get_preferred_width_for_height = preferredWidthForHeight;
  widget->size_allocate = sizeAllocate;
}

void minimum_size_bin_init(MinimumSizeBin* bin) { gtk_widget_set_has_window(GTK_WIDGET(bin), FALSE); }

}  // namespace

namespace platform {

GtkWidget* minimumSizeBinNew() { return GTK_WIDGET(g_object_new(minimum_size_bin_get_type(), nullptr)); }

}  // namespace platform
