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
#include "platform/status_announcer.h"
#include "platform/web_process_watch.h"
#include "platform/window_size.h"

namespace platform {

struct WindowHandle {
  explicit WindowHandle(App::Impl& owner) : impl(&owner) {}
  /// Disconnects the handlers that carry this handle and stops its timer, so that
  /// nothing reaches a handle that is gone.
  ~WindowHandle();
  WindowHandle(const WindowHandle&) = delete;
  WindowHandle& operator=(const WindowHandle&) = delete;

  App::Impl* impl;
  std::string label;
  GObjectPtr<GtkWindow> window;
  GtkBox* box = nullptr;  // owned by the window
  /// The room the web view takes, beneath which a picture of the page can lie.
  GtkWidget* viewRoom = nullptr;  // owned by the box
  GtkWidget* menuBar = nullptr;   // owned by the box; null while no menu is shown
  GObjectPtr<GtkAccelGroup> accelGroup;
  GObjectPtr<WebKitWebView> webView;
  /// Declared after the window, so that it goes first: its labels are the window's.
  std::unique_ptr<StatusAnnouncer> announcer;
  std::string startUrl;
  WebProcessWatch processWatch;
  bool loadFailed = false;  // during the load in progress
  /// The host has asked for the start page and it has not yet been committed:
  /// the only navigation the view lets through.
  bool hostLoadPending = false;
  /// The engine's right-click menu actions the page keeps, from the window's settings.
  std::vector<WebKitContextMenuAction> keptMenuActions;
  /// Shown once the page has loaded (or after a delay); 0 when not waiting.
  guint showTimer = 0;
  /// While the picture of the page for the first frames is taken and until the
  /// view has painted over it (first_frames.cc); cancelled with the window.
  GObjectPtr<GCancellable> firstFrames;

  /// The content's size at text scale 1; a fixed-size window follows the
  /// desktop's text scale (window_text_scale.cc).
  double width = 0, height = 0;
  bool fixedSize = false;
  /// What the window manager's frame (or client-side decorations) adds around the content.
  PixelSize decorations;
  GtkSettings* settings = nullptr;  // the display's, which outlives the window
  gulong textScaleHandler = 0;
};

/// Loads the window's start page: at creation, and again after its web process ended.
void loadStartPage(WindowHandle& window);

/// Maps a window that waits for its page; nothing once it is shown.
void showWindow(WindowHandle& window);

/// Sizes the window for the desktop's text scale within its monitor's work
/// area, and keeps a fixed-size window so as the scale changes.
void followTextScale(WindowHandle& window);

/// Brings a shown window back to the user: restored, raised and focused, with
/// the activating start's startup id or timestamp. A window that still waits
/// for its page is shown, focused, once it has loaded.
void presentWindow(WindowHandle& window);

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

/// Creates a window and its web view from `settings` and loads its start URL.
WindowHandle& createWindow(App::Impl& impl, const WindowSettings& settings);

/// Puts the bridge, the link handling of services and their page scripts into
/// `manager`, and routes the page's calls to the application.
void installBridge(App::Impl& impl, WebKitUserContentManager* manager, const std::string& label);

/// Keeps the window's web view an application's window rather than a browser: on
/// its start page, with no new windows, downloads or browser menu items, its page
/// loaded again when its web process ends (or the run failed, when that cannot
/// help), and the window shown once the page has loaded.
void guardWebView(WindowHandle& window, WebKitWebContext* context, const std::vector<ContextMenuItem>& menuItems);

/// Shows `menu` as the window's GTK menu bar, at its top, in place of any it
/// shows; activations reach the app's listeners.
void showMenuBar(WindowHandle& window, const MenuBar& menu);

}  // namespace platform
