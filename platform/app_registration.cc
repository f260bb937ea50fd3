#include "platform/app_registration.h"

#include <memory>
#include <utility>

namespace platform {
namespace {

// How long a start waits for the session bus before it runs on its own.
constexpr guint kBusWaitMs = 1000;

struct MainContextUnref {
  void operator()(GMainContext* context) const noexcept { g_main_context_unref(context); }
};

// The session bus, waiting at most kBusWaitMs; null without one. A bus that is
// slow to come (GLib may first have to start one for the display) must not
// hold up the start: the connection is made asynchronously on a context of its
// own and given up when it takes longer. GLib keeps one connection to the bus
// while anything holds it: held, it is the one GApplication registers on.
GObjectPtr<GDBusConnection> sessionBusWithin(guint limitMs) {
  std::unique_ptr<GMainContext, MainContextUnref> context(g_main_context_new());
  g_main_context_push_thread_default(context.get());
  // Outlives this call when the wait is given up: the connection's callback,
  // should it ever come, finds it and frees it.
  struct Wait {
    bool done = false;
    GObjectPtr<GDBusConnection> bus;
    bool called = false;
    bool abandoned = false;
  };
  auto* wait = new Wait;
  g_bus_get(
      G_BUS_TYPE_SESSION, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        auto* pending = static_cast<Wait*>(data);
        auto bus = GObjectPtr<GDBusConnection>::adopt(g_bus_get_finish(result, nullptr));
        if (pending->abandoned) {
          delete pending;
          return;
        }
        pending->called = true;
        pending->bus = std::move(bus);
        pending->done = true;
      },
      wait);
  GSource* timer = g_timeout_source_new(limitMs);
  g_source_set_callback(
      timer,
      [](gpointer data) -> gboolean {
        static_cast<Wait*>(data)->done = true;
        return G_SOURCE_REMOVE;
      },
      wait, nullptr);
  g_source_attach(timer, context.get());
  while (!wait->done) g_main_context_iteration(context.get(), TRUE);
  g_source_destroy(timer);
  g_source_unref(timer);
  g_main_context_pop_thread_default(context.get());
  GObjectPtr<GDBusConnection> bus = std::move(wait->bus);
  if (wait->called)
    delete wait;
  else
    wait->abandoned = true;
  return bus;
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
