// The application-wide menu as GTK widgets: one menu bar per window that shows it.

#include "platform/menu_gtk.h"

#include "platform/app_impl.h"

namespace platform {
namespace {

// Translates bit by bit, so Control and Shift together give GDK_CONTROL_MASK | GDK_SHIFT_MASK. The
// mask is gathered as an unsigned because C++ turns an or of enumerators into an integer, hence
// the cast at the end.
GdkModifierType toGdkModifiers(unsigned modifiers) {
  unsigned mask = 0;
  if (modifiers & Accelerator::Control) mask |= GDK_CONTROL_MASK;
  if (modifiers & Accelerator::Shift) mask |= GDK_SHIFT_MASK;
  if (modifiers & Accelerator::Alt) mask |= GDK_MOD1_MASK;
  if (modifiers & Accelerator::Super) mask |= GDK_SUPER_MASK;
  return GdkModifierType(mask);
}

// What one item's "activate" handler needs. The id is a copy, so the widget does not depend on the
// MenuItem it was built from; `impl` is borrowed and must outlive the item.
struct Activation {
  App::Impl* impl;
  std::string id;
};

void onItemActivated(GtkMenuItem*, gpointer data) {
  auto& activation = *static_cast<Activation*>(data);
  MenuEvent event{activation.id};
  // Listeners may be added while one runs; iterate over a stable copy.
  auto listeners = activation.impl->menuListeners;
  for (auto& listener : listeners) listener(*activation.impl->app, event);
}

}  // namespace

GtkWidget* newGtkMenuItem(const MenuItem& item, GtkAccelGroup* accelGroup) {
  // A plain label, not a mnemonic one: an underscore in the text is shown as it is.
  GtkWidget* widget = gtk_menu_item_new_with_label(item.text.c_str());
  gtk_widget_set_sensitive(widget, item.enabled);
  if (item.accelerator) {
    guint key = gdk_keyval_from_name(item.accelerator->key.c_str());
    // GDK answers GDK_KEY_VoidSymbol for a name it does not know, and GTK accepts no accelerator
    // with key 0. Either way the item itself is still made.
    if (key != GDK_KEY_VoidSymbol && key != 0)
      gtk_widget_add_accelerator(widget, "activate", accelGroup, key, toGdkModifiers(item.accelerator->modifiers),
                                 GTK_ACCEL_VISIBLE);
  }
  return widget;
}

namespace {

GtkWidget* buildGtkMenuBar(App::Impl& impl, const MenuBar& menu, GtkAccelGroup* accelGroup) {
  GtkWidget* bar = gtk_menu_bar_new();
  for (const Submenu& submenu : menu.submenus) {
    GtkWidget* top = gtk_menu_item_new_with_label(submenu.text.c_str());
    gtk_widget_set_sensitive(top, submenu.enabled);
    GtkWidget* items = gtk_menu_new();
    gtk_menu_set_accel_group(GTK_MENU(items), accelGroup);
    for (const MenuItem& item : submenu.items) {
      GtkWidget* widget = newGtkMenuItem(item, accelGroup);
      // The connection owns the Activation: the lambda deletes it once the signal closure is
      // released, which destroying the item brings about.
      g_signal_connect_data(
          widget, "activate", G_CALLBACK(onItemActivated), new Activation{&impl, item.id},
          [](gpointer data, GClosure*) { delete static_cast<Activation*>(data); }, GConnectFlags(0));
      gtk_menu_shell_append(GTK_MENU_SHELL(items), widget);
    }
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), items);
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), top);
  }
  return bar;
}

}  // namespace

void showMenuBar(WindowHandle& window, const MenuBar& menu) {
  // A window shows one menu bar: the application-wide menu's latest.
  WindowMenuBar& menuBar = window.menuBar;
  // Made once per window and reused, so replacing the menu does not attach a further group to the
  // window.
  if (!menuBar.accelerators) {
    menuBar.accelerators = GObjectPtr<GtkAccelGroup>::adopt(gtk_accel_group_new());
    gtk_window_add_accel_group(window.window.get(), menuBar.accelerators.get());
  }
  // Destroying the old bar takes it out of the box and its items' accelerators out of the shared
  // group, before the new items install theirs there.
  if (menuBar.bar) gtk_widget_destroy(menuBar.bar);
  menuBar.bar = buildGtkMenuBar(*window.impl, menu, menuBar.accelerators.get());
  gtk_box_pack_start(window.box, menuBar.bar, FALSE, FALSE, 0);
  // Packing puts the bar after the box's present children; position 0 brings it to the top.
  gtk_box_reorder_child(window.box, menuBar.bar, 0);
  gtk_widget_show_all(menuBar.bar);
}

}  // namespace platform
