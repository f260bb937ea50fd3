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
#include "platform/menu_gtk.h"
#include "platform/status_announcer.h"
#include "platform/web_view_guard.h"
#include "platform/window_showing.h"
#include "platform/window_text_scale.h"

namespace platform {

/// A window of the application and its web view. Each of the window's concerns
/// keeps its own state, in the file that owns it: how it comes to the screen
/// (window_showing.*), its size at the desktop's text scale
/// (window_text_scale.*), what its web view lets through (web_view_guard.*) and
/// its menu bar (menu_gtk.*).
struct WindowHandle {
  explicit WindowHandle(App::Impl& owner) : impl(&owner) {}
  /// Disconnects the handlers that carry this handle, so that nothing reaches a
  /// handle that is gone.
  ~WindowHandle();
  WindowHandle(const WindowHandle&) = delete;
  WindowHandle& operator=(const WindowHandle&) = delete;

  App::Impl* impl;
  std::string label;
  /// What the window was made from: the application's settings, which outlive it.
  const WindowSettings* settings = nullptr;
  GObjectPtr<GtkWindow> window;
  GtkBox* box = nullptr;  // owned by the window
  /// Null until openPage, as are the announcer and the showing.
  GObjectPtr<WebKitWebView> webView;
  /// Declared after the window and the view, whose widgets the members below
  /// use, so that they go first.
  std::unique_ptr<StatusAnnouncer> announcer;
  std::unique_ptr<WindowShowing> showing;
  WebViewGuard guard;
  WindowMenuBar menuBar;
  WindowTextScale textScale;
};

struct App::Impl {
  /// The application whose inside this is: what hooks, services and listeners are given.
  App* app = nullptr;
  StartupBundle bundle;
  std::string bridgeKey;
  std::vector<Service> services;
  SetupHook setupHook;
  CommandHandler commandHandler;

  GMainLoopPtr loop;
  /// The application registered under the identifier, when the session bus
  /// took it; a remote one in a start that found another instance running.
  GObjectPtr<GtkApplication> application;
  bool loopRunning = false;
  int exitCode = 0;

  std::vector<std::unique_ptr<WindowHandle>> windows;
  std::optional<MenuBar> appMenu;
  std::vector<MenuListener> menuListeners;
};

/// Ends the running loop; `App::run` then exits with `code`.
void endLoop(App::Impl& impl, int code);

/// Creates a window from `settings`, with its menu bar's place and no web view yet.
WindowHandle& createWindow(App::Impl& impl, const WindowSettings& settings);

/// Gives the window its web view, in a web context of its own, and loads its
/// start page. Called once setup has succeeded: the engine's processes start
/// with the context and the load, and none may outlive a failed start.
void openPage(WindowHandle& window);

/// Puts the bridge, the link handling of services and their page scripts into
/// `manager`, and routes the page's calls to the application.
void installBridge(App::Impl& impl, WebKitUserContentManager* manager, const std::string& label);

}  // namespace platform
