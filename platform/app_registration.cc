#include "platform/app_registration.h"

#include <memory>
#include <utility>

namespace platform {
namespace {

// How long a start waits for the session bus before it runs on its own.
constexpr guint kBusWaitMs = 1000;

// The session bus, waiting at most `limitMs`; null without one. A bus that is
// slow to come (GLib may first have to start one for the display) must not
// hold up the start: the connection is made asynchronously on a context of its
// own and given up when it takes longer. GLib keeps one connection to the bus
// while anything holds it: held, it is the one GApplication registers on.
GObjectPtr<GDBusConnection> sessionBusWithin(guint limitMs) {
  struct Wait {
    GObjectPtr<GDBusConnection> bus;
    bool answered = false;
    bool timedOut = false;
  };
  GMainContextPtr context(g_main_context_new());
  auto wait = std::make_unique<Wait>();
  g_main_context_push_thread_default(context.get());
  g_bus_get(
      G_BUS_TYPE_SESSION, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        auto& answer = *static_cast<Wait*>(data);
        answer.bus = GObjectPtr<GDBusConnection>::adopt(g_bus_get_finish(result, nullptr));
        answer.answered = true;
      },
      wait.get());
  GSourcePtr timer(g_timeout_source_new(limitMs));
  g_source_set_callback(
      timer.get(),
      [](gpointer data) -> gboolean {
        static_cast<Wait*>(data)->timedOut = true;
        return G_SOURCE_REMOVE;
      },
      wait.get(), nullptr);
  g_source_attach(timer.get(), context.get());
  while (!wait->answered && !wait->timedOut) g_main_context_iteration(context.get(), TRUE);
  g_source_destroy(timer.get());
  g_main_context_pop_thread_default(context.get());
  if (!wait->answered) {
    // Given up: the answer would be delivered on `context`, which nothing runs
    // again, so its callback never comes. The connection attempt holds the
    // context, and the record is left for that callback: both stay, a few
    // hundred bytes, until the process ends.
    static_cast<void>(wait.release());
    return {};
  }
  return std::move(wait->bus);
}

}  // namespace

GObjectPtr<GtkApplication> registerApplication(const std::string& identifier) {
  if (!g_application_id_is_valid(identifier.c_str())) return {};
  const GObjectPtr<GDBusConnection> bus = sessionBusWithin(kBusWaitMs);
  if (!bus) return {};
  auto application =
      GObjectPtr<GtkApplication>::adopt(gtk_application_new(identifier.c_str(), G_APPLICATION_DEFAULT_FLAGS));
  if (!g_application_register(G_APPLICATION(application.get()), nullptr, nullptr)) return {};
  return application;
}

void activateRunningInstance(GtkApplication* remote) {
  GApplication* application = G_APPLICATION(remote);
  g_application_activate(application);
  if (GDBusConnection* bus = g_application_get_dbus_connection(application))
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
}

}  // namespace platform
