// Windows and their web views, created from WindowSettings.

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/app_impl.h"
#include "platform/view_room.h"
#include "platform/web_context.h"

namespace platform {
namespace {

int toPixels(double value) { return static_cast<int>(std::lround(value)); }

void setIcon(GtkWindow* window, const RgbaImage& icon) {
  if (!icon.pixels || icon.width <= 0 || icon.height <= 0) return;
  // The pixels are constant data that outlive the window; the pixbuf only borrows them.
  auto pixbuf = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_data(
      icon.pixels, GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height, icon.width * 4, nullptr, nullptr));
  gtk_window_set_icon(window, pixbuf.get());
}

void onWindowDestroyed(GtkWidget* widget, gpointer data) {
  auto& impl = *static_cast<App::Impl*>(data);
  // During clean-up the windows are destroyed on purpose; nothing more to do.
  if (!impl.loopRunning) return;
  auto& windows = impl.windows;
  auto it = std::find_if(windows.begin(), windows.end(),
                         [&](const auto& handle) { return GTK_WIDGET(handle->window.get()) == widget; });
  if (it != windows.end()) windows.erase(it);
  // The last window is gone: an exit request without a code, which nothing vetoes.
  if (windows.empty()) endLoop(impl, 0);
}

}  // namespace

WindowHandle::~WindowHandle() {
  if (webView) g_signal_handlers_disconnect_by_data(webView.get(), this);
  if (window) g_signal_handlers_disconnect_by_data(window.get(), this);
}

WindowHandle& createWindow(App::Impl& impl, const WindowSettings& settings) {
  auto handle = std::make_unique<WindowHandle>(impl);
  handle->label = settings.label;
  handle->settings = &settings;

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  handle->window = GObjectPtr<GtkWindow>::retain(GTK_WINDOW(window));
  GtkWindow* gtkWindow = handle->window.get();
  gtk_window_set_title(gtkWindow, settings.title.c_str());
  gtk_window_set_resizable(gtkWindow, settings.resizable);
  gtk_window_set_decorated(gtkWindow, settings.decorations);
  gtk_window_set_deletable(gtkWindow, settings.closable);
  gtk_window_set_keep_above(gtkWindow, settings.alwaysOnTop);
  gtk_window_set_keep_below(gtkWindow, settings.alwaysOnBottom);
  gtk_window_set_skip_taskbar_hint(gtkWindow, settings.skipTaskbar);
  gtk_window_set_accept_focus(gtkWindow, settings.focus);
  if (settings.center) gtk_window_set_position(gtkWindow, GTK_WIN_POS_CENTER);
  if (settings.x && settings.y) gtk_window_move(gtkWindow, toPixels(*settings.x), toPixels(*settings.y));
  setIcon(gtkWindow, impl.bundle.defaultWindowIcon);
  // The desktop ties the window to the application registered under the identifier.
  if (impl.application) gtk_window_set_application(gtkWindow, impl.application.get());

  handle->box = GTK_BOX(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(handle->box));
  g_signal_connect(window, "destroy", G_CALLBACK(onWindowDestroyed), &impl);

  impl.windows.push_back(std::move(handle));
  WindowHandle& created = *impl.windows.back();
  // A menu set before this window existed shows here too.
  if (impl.appMenu) showMenuBar(created, *impl.appMenu);
  return created;
}

void openPage(WindowHandle& handle) {
  App::Impl& impl = *handle.impl;
  const WindowSettings& settings = *handle.settings;
  GtkWindow* gtkWindow = handle.window.get();

  // Making the context starts the engine's network process.
  auto context = newWebContext();
  auto manager = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  const ContentSource& content = impl.bundle.content;
  const std::string& origin = content.origin;
  if (content.registerOn) content.registerOn(context.get());
  installBridge(impl, manager.get(), settings.label);

  auto* webView = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(), "user-content-manager", manager.get(), nullptr));
  handle.webView = GObjectPtr<WebKitWebView>::retain(webView);
  WebKitSettings* webSettings = webkit_web_view_get_settings(webView);
  webkit_settings_set_enable_developer_extras(webSettings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(webSettings, FALSE);
  // GL compositing costs memory, start-up and on some drivers blank windows (README has the figures).
  webkit_settings_set_hardware_acceleration_policy(webSettings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

  guardWebView(handle, context.get(), origin + "/" + settings.url, settings.contextMenuItems);
  // The load starts the engine's web process, whose start is the longest wait
  // of the window's opening: it goes first. The view takes its place in the
  // window, and its zoom, before the process has started.
  loadStartPage(handle);
  // The page's height is not the window's: the view takes the room it is given.
  GtkWidget* viewRoom = viewRoomNew();
  gtk_container_add(GTK_CONTAINER(viewRoom), GTK_WIDGET(webView));
  handle.showing = std::make_unique<WindowShowing>(gtkWindow, webView, viewRoom);
  GtkWidget* overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(overlay), viewRoom);
  handle.announcer = std::make_unique<StatusAnnouncer>(gtkWindow, GTK_OVERLAY(overlay));
  gtk_box_pack_end(handle.box, overlay, TRUE, TRUE, 0);
  // Once the view exists, which the text scale can zoom.
  followTextScale(handle, settings.width, settings.height, !settings.resizable);

  gtk_widget_show_all(GTK_WIDGET(handle.box));
  if (settings.visible) handle.showing->showWhenLoaded();
  if (settings.focus) gtk_widget_grab_focus(GTK_WIDGET(webView));
  // The view's own accessible stands only between the window and the page's
  // document, and has no state: given the focus as the window opens, a screen
  // reader would name it as an unnamed, unavailable stop ("grayed").
  atk_object_set_role(gtk_widget_get_accessible(GTK_WIDGET(webView)), ATK_ROLE_REDUNDANT_OBJECT);
}

}  // namespace platform
