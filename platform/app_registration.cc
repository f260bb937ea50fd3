#include "platform/app_registration.h"

namespace platform {
namespace {

// How long a start waits for the session bus before it runs on its own.
constexpr guint kBusWaitMs = 1000;

struct MainContextUnref {
  void operator()(GMainContext* context) const noexcept { g_main_context_unref(context); }
};

// Connects to the session bus, waiting at most kBusWaitMs. A bus that GLib has
// to start first, or one that does not answer, must not hold up the start: the
// connection is made asynchronously on a context of its own and given up when
// it takes longer. Once connected, GApplication's own connection is this one.
bool sessionBusWithin(guint limitMs) {
  std::unique_ptr<GMainContext, MainContextUnref> context(g_main_context_new());
  g_main_context_push_thread_default(context.get());
  // Outlives this call when the wait is given up: the connection's callback,
  // should it ever come, finds it and frees it.
  struct Wait {
    bool done = false;
    bool connected = false;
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
        pending->connected = static_cast<bool>(bus);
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
  const bool connected = wait->connected;
  if (wait->called)
    delete wait;
  else
    wait->abandoned = true;
  return connected;
}

}  // namespace

GObjectPtr<GtkApplication> registerApplication(const std::string& identifier) {
  if (!g_application_id_is_valid(identifier.c_str())) return {};
  if (!sessionBusWithin(kBusWaitMs)) return {};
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
