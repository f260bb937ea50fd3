// What the menu installs in GTK for one item: its text, whether it can be
// chosen, and the accelerator in the window's accelerator group and beside the
// text. Needs a display (e.g. xvfb-run); skipped without one.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/gobject_ptr.h"
#include "platform/menu_gtk.h"

namespace platform {
namespace {

struct Installed {
  guint key;
  GdkModifierType modifiers;
  friend bool operator==(const Installed&, const Installed&) = default;
};

void PrintTo(const Installed& installed, std::ostream* out) {
  GMallocPtr<gchar> name(gtk_accelerator_name(installed.key, installed.modifiers));
  *out << name.get();
}

class MenuGtkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
    group_ = GObjectPtr<GtkAccelGroup>::adopt(gtk_accel_group_new());
  }

  /// The item's widget, owned by the test.
  GObjectPtr<GtkWidget> build(const MenuItem& item) {
    return GObjectPtr<GtkWidget>::adopt(GTK_WIDGET(g_object_ref_sink(newGtkMenuItem(item, group_.get()))));
  }

  /// Every accelerator in the group.
  std::vector<Installed> installed() const {
    std::vector<Installed> found;
    gtk_accel_group_find(
        group_.get(),
        [](GtkAccelKey* key, GClosure*, gpointer data) -> gboolean {
          static_cast<std::vector<Installed>*>(data)->push_back({key->accel_key, key->accel_mods});
          return FALSE;
        },
        &found);
    return found;
  }

  /// The accelerator that the item's label shows beside its text: the one in
  /// the group that the label follows, when it is marked visible.
  Installed shown(GtkWidget* widget) const {
    GClosure* closure = nullptr;
    g_object_get(gtk_bin_get_child(GTK_BIN(widget)), "accel-closure", &closure, nullptr);
    Installed accelerator{0, GdkModifierType(0)};
    if (!closure) return accelerator;
    GtkAccelKey* key = gtk_accel_group_find(
        group_.get(), [](GtkAccelKey*, GClosure* found, gpointer data) -> gboolean { return found == data; }, closure);
    if (key && (key->accel_flags & GTK_ACCEL_VISIBLE)) accelerator = {key->accel_key, key->accel_mods};
    g_closure_unref(closure);
    return accelerator;
  }

  GObjectPtr<GtkAccelGroup> group_;
};

TEST_F(MenuGtkTest, InstallsTheParsedAcceleratorAndShowsIt) {
  struct Case {
    const char* text;
    Installed expected;
  };
  const auto all = GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK);
  const Case cases[] = {
      {"CmdOrControl+Q", {GDK_KEY_q, GDK_CONTROL_MASK}},    {"Super+Alt+Shift+Ctrl+F5", {GDK_KEY_F5, all}},
      {"Enter", {GDK_KEY_Return, GdkModifierType(0)}},      {"Ctrl+Plus", {GDK_KEY_plus, GDK_CONTROL_MASK}},
      {"Alt+PageDown", {GDK_KEY_Page_Down, GDK_MOD1_MASK}}, {"Shift+\\", {GDK_KEY_backslash, GDK_SHIFT_MASK}},
  };
  for (const Case& c : cases) {
    group_ = GObjectPtr<GtkAccelGroup>::adopt(gtk_accel_group_new());
    auto widget = build(makeMenuItem("id", "Text", true, c.text));
    EXPECT_EQ(std::vector<Installed>{c.expected}, installed()) << c.text;
    EXPECT_EQ(c.expected, shown(widget.get())) << c.text;
  }
}

TEST_F(MenuGtkTest, AnItemWithoutAnAcceleratorInstallsNone) {
  for (const char* text : {"", "Ctrl+Foo", "Ctrl++"}) {
    auto widget = build(makeMenuItem("id", "Text", true, text));
    EXPECT_TRUE(installed().empty()) << text;
    EXPECT_EQ((Installed{0, GdkModifierType(0)}), shown(widget.get())) << text;
  }
}

TEST_F(MenuGtkTest, CarriesTheTextAndWhetherItCanBeChosen) {
  for (bool enabled : {true, false}) {
    auto widget = build(makeMenuItem("quit", "Quit", enabled, "CmdOrControl+Q"));
    EXPECT_STREQ("Quit", gtk_menu_item_get_label(GTK_MENU_ITEM(widget.get())));
    EXPECT_EQ(enabled, gtk_widget_get_sensitive(widget.get()) == TRUE);
  }
}

}  // namespace
}  // namespace platform
