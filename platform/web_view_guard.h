#pragma once
// What keeps a window's web view an application's window rather than a
// browser (web_view_guard.cc).

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "platform/app_settings.h"
#include "platform/web_process_watch.h"

namespace platform {

struct WindowHandle;

/// A window's web view guard: what it lets through and what it has seen.
struct WebViewGuard {
  /// The one document the view shows.
  std::string startUrl;
  /// The host has asked for the start page and it has not yet been committed:
  /// the only navigation the view lets through.
  bool hostLoadPending = false;
  bool loadFailed = false;  // during the load in progress
  WebProcessWatch processWatch;
  /// The engine's right-click menu actions the page keeps, from the window's settings.
  std::vector<WebKitContextMenuAction> keptMenuActions;
};

/// Guards `window`'s web view: on its start page `startUrl`, with no new
/// windows, downloads or browser menu items (only `menuItems` are kept), its page
/// loaded again when its web process ends (or the run failed, when that cannot
/// help), and the window's showing told when the page has loaded.
void guardWebView(WindowHandle& window, WebKitWebContext* context, std::string startUrl,
                  const std::vector<ContextMenuItem>& menuItems);

/// Loads the window's start page: at creation, and again after its web process ended.
void loadStartPage(WindowHandle& window);

}  // namespace platform
