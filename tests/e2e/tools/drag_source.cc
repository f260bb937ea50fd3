// A small window that offers a drag, as another program would: a file manager
// (text/uri-list of file: URIs), a browser (text/x-moz-url, a link's text, an
// image's bytes) or an editor (plain text).
//
// Usage: drag_source X Y TARGET=DATA...
//   TARGET is a MIME type offered with DATA's bytes as they are, or "text",
//   which offers DATA through every text target GTK knows (UTF8_STRING,
//   text/plain;charset=utf-8 …). DATA "@PATH" is the contents of the file PATH.
//
// Reports on standard output, one line each: "ready WINDOW-ID" once the window
// is mapped at X, Y; "begin" when a drag starts; "get TARGET" for each request
// of the data; "end" when the drag is over; "failed RESULT" (GtkDragResult's
// number) when the drop did not happen.

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/gobject_ptr.h"

namespace {

struct Offer {
  std::string target;
  std::string data;
};

std::vector<Offer> offers;

void report(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

bool readOffer(const char* argument, Offer& offer) {
  const std::string text = argument;
  const auto equals = text.find('=');
  if (equals == std::string::npos || equals == 0) return false;
  offer.target = text.substr(0, equals);
  offer.data = text.substr(equals + 1);
  if (offer.data.starts_with('@')) {
    std::ifstream file(offer.data.substr(1), std::ios::binary);
    if (!file) return false;
    offer.data.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  return true;
}

void giveData(GtkWidget*, GdkDragContext*, GtkSelectionData* selection, guint, guint, gpointer) {
  GdkAtom target = gtk_selection_data_get_target(selection);
  const platform::GMallocPtr<> name(gdk_atom_name(target));
  report(std::string("get ") + name.get());
  for (const Offer& offer : offers) {
    if (offer.target == name.get()) {
      gtk_selection_data_set(selection, target, 8, reinterpret_cast<const guchar*>(offer.data.data()),
                             static_cast<gint>(offer.data.size()));
      return;
    }
  }
  for (const Offer& offer : offers) {
    if (offer.target == "text" && gtk_targets_include_text(&target, 1)) {
      gtk_selection_data_set_text(selection, offer.data.c_str(), static_cast<gint>(offer.data.size()));
      return;
    }
  }
}

gboolean onMapped(GtkWidget* window, GdkEvent*, gpointer) {
  report("ready " + std::to_string(gdk_x11_window_get_xid(gtk_widget_get_window(window))));
  return FALSE;
}

gboolean onFailed(GtkWidget*, GdkDragContext*, GtkDragResult result, gpointer) {
  report("failed " + std::to_string(static_cast<int>(result)));
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc < 4) {
    std::fprintf(stderr, "usage: drag_source X Y TARGET=DATA...\n");
    return 2;
  }
  std::vector<GtkTargetEntry> entries;
  bool text = false;
  for (int i = 3; i < argc; ++i) {
    Offer offer;
    if (!readOffer(argv[i], offer)) {
      std::fprintf(stderr, "drag_source: cannot read %s\n", argv[i]);
      return 2;
    }
    offers.push_back(std::move(offer));
  }
  for (Offer& offer : offers) {
    if (offer.target == "text")
      text = true;
    else
      entries.push_back({offer.target.data(), 0, 0});
  }

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_set_default_size(GTK_WINDOW(window), 96, 96);
  gtk_window_move(GTK_WINDOW(window), std::atoi(argv[1]), std::atoi(argv[2]));
  // An event box: a label has no window of its own to take the button press.
  GtkWidget* source = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(source), gtk_label_new("drag"));
  gtk_container_add(GTK_CONTAINER(window), source);
  gtk_drag_source_set(source, GDK_BUTTON1_MASK, entries.data(), static_cast<gint>(entries.size()),
                      static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK));
  if (text) gtk_drag_source_add_text_targets(source);

  g_signal_connect(source, "drag-begin", G_CALLBACK(+[](GtkWidget*, GdkDragContext*) { report("begin"); }), nullptr);
  g_signal_connect(source, "drag-data-get", G_CALLBACK(giveData), nullptr);
  g_signal_connect(source, "drag-end", G_CALLBACK(+[](GtkWidget*, GdkDragContext*) { report("end"); }), nullptr);
  g_signal_connect(source, "drag-failed", G_CALLBACK(onFailed), nullptr);
  g_signal_connect(window, "map-event", G_CALLBACK(onMapped), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
