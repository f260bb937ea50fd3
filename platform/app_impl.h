#pragma once
// Internals shared by the platform's GTK/WebKit glue; not for applications.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/gobject_ptr.h"
#include "platform/web_process_watch.h"

namespace platform {

struct WindowHandle {
  std::string label;
  GObjectPtr<GtkWindow> window;
  GtkBox* box = nullptr;         // owned by the window
  GtkWidget* menuBar = nullptr;  // owned by the box; null while no menu is shown
  GObjectPtr<GtkAccelGroup> accelGroup;
  GObjectPtr<WebKitWebView> webView;
  bool showsAppMenu = false;
  std::string startUrl;
  WebProcessWatch processWatch;
  bool loadFailed = false;  // during the load in progress
};

struct App::Impl {
  StartupBundle bundle;
  std::string bridgeKey;
  std::vector<Service> services;
  SetupHook setupHook;
  CommandHandler commandHandler;

  GMainLoopPtr loop;
  bool loopRunning = false;
  bool loopEnded = false;
  int exitCode = 0;

  std::vector<std::unique_ptr<WindowHandle>> windows;
  std::optional<MenuBar> appMenu;
  std::vector<MenuListener> menuListeners;
};

/// Creates a window and its web view from `settings` and loads its start URL.
WindowHandle& createWindow(App& app, App::Impl& impl, const WindowSettings& settings);

/// Puts the bridge, the link handling of services and their page scripts into
/// `manager`, and routes the page's calls to the application.
void installBridge(App& app, App::Impl& impl, WebKitUserContentManager* manager, const std::string& label);

/// Keeps `webView` an application's window rather than a browser: on its
/// origin, with no new windows, downloads or browser menu items, and its page
/// loaded again when its web process ends (or the run failed, when that cannot help).
void guardWebView(App::Impl& impl, WebKitWebContext* context, WebKitWebView* webView, const std::string& origin);

/// Builds the GTK menu bar for one window; activations reach the app's listeners.
GtkWidget* buildGtkMenuBar(App& app, App::Impl& impl, const MenuBar& menu, GtkAccelGroup* accelGroup);

}  // namespace platform
