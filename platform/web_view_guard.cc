// What a web view would do as a browser and an application window must not:
// leave its start page, open windows, download, offer browser menu items, or stay
// frozen on a page whose process has ended.

#include "platform/web_view_guard.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "platform/app_impl.h"
#include "platform/fatal.h"
#include "platform/gobject_ptr.h"

namespace platform {
namespace {

// The start page is the only document the view shows: a navigation goes through
// only as the host's own load of it (at start, and after a web-process end). Any
// other would replace the page and all the user has done in it, or, off the origin, hand the
// bridge and its key to another page: a dropped link, file or image (even one of
// the page's own URLs), a script's location change, a reload. Links leave through
// the host's commands. A response the view cannot show would become a download:
// it is dropped.
gboolean decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
  const WebViewGuard& guard = static_cast<const WindowHandle*>(data)->guard;
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      auto* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      if (guard.hostLoadPending && uri && guard.startUrl == uri) return FALSE;
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
      if (webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(decision)))
        return FALSE;
      webkit_policy_decision_ignore(decision);
      return TRUE;
  }
  return FALSE;
}

constexpr std::pair<ContextMenuItem, WebKitContextMenuAction> kEngineActions[] = {
    {ContextMenuItem::Cut, WEBKIT_CONTEXT_MENU_ACTION_CUT},
    {ContextMenuItem::Copy, WEBKIT_CONTEXT_MENU_ACTION_COPY},
    {ContextMenuItem::Paste, WEBKIT_CONTEXT_MENU_ACTION_PASTE},
    {ContextMenuItem::PasteAsPlainText, WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT},
    {ContextMenuItem::Delete, WEBKIT_CONTEXT_MENU_ACTION_DELETE},
    {ContextMenuItem::SelectAll, WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL},
    {ContextMenuItem::CopyLinkLocation, WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD},
};

WebKitContextMenuAction engineAction(ContextMenuItem item) {
  for (const auto& [kept, action] : kEngineActions)
    if (kept == item) return action;
  return WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION;
}

/// Leaves only the items the window's settings keep, with a separator only
/// between two of them where the engine had one; a browser's items (navigating,
/// reloading, opening windows, downloading, showing images, inspecting) are
/// never among them. TRUE (no menu at all) when nothing is left.
gboolean trimContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer data) {
  const auto& kept = static_cast<const WindowHandle*>(data)->guard.keptMenuActions;
  auto keeps = [&](WebKitContextMenuAction action) {
    return action != WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION && std::find(kept.begin(), kept.end(), action) != kept.end();
  };
  bool anyKept = false;
  WebKitContextMenuItem* pendingSeparator = nullptr;
  // Removing an item releases it: walk a copy of the list, holding each item.
  const GObjectListPtr items(g_list_copy_deep(
      webkit_context_menu_get_items(menu),
      [](gconstpointer item, gpointer) { return static_cast<gpointer>(g_object_ref(G_OBJECT(item))); }, nullptr));
  for (GList* entry = items.get(); entry; entry = entry->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(entry->data);
    if (webkit_context_menu_item_is_separator(item)) {
      if (!anyKept || pendingSeparator) {
        webkit_context_menu_remove(menu, item);
      } else {
        pendingSeparator = item;
      }
    } else if (keeps(webkit_context_menu_item_get_stock_action(item))) {
      anyKept = true;
      pendingSeparator = nullptr;
    } else {
      webkit_context_menu_remove(menu, item);
    }
  }
  if (pendingSeparator) webkit_context_menu_remove(menu, pendingSeparator);
  return anyKept ? FALSE : TRUE;
}

// The program stores nothing, and no download reaches the disk: cancelled as
// soon as the engine starts one, and again should it ask where to write.
gboolean refuseDestination(WebKitDownload* download, gchar*, gpointer) {
  webkit_download_cancel(download);
  return TRUE;
}

void cancelDownload(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(refuseDestination), nullptr);
  webkit_download_cancel(download);
}

void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto& window = *static_cast<WindowHandle*>(data);
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      window.guard.loadFailed = false;
      break;
    case WEBKIT_LOAD_COMMITTED:
      window.guard.hostLoadPending = false;
      break;
    case WEBKIT_LOAD_FINISHED:
      if (!window.guard.loadFailed) window.guard.processWatch.pageLoaded();
      window.showing->onPageLoaded();
      break;
    default:
      break;
  }
}

gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer data) {
  static_cast<WindowHandle*>(data)->guard.loadFailed = true;
  return FALSE;
}

const char* describeEnd(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      return "it crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "it exceeded its memory limit";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      return "it was terminated on request";
  }
  return "for a reason the engine did not name";
}

void onWebProcessEnded(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto& window = *static_cast<WindowHandle*>(data);
  // Windows are taken down on purpose while the program ends.
  if (!window.impl->loopRunning) return;
  switch (window.guard.processWatch.processEnded(WebProcessWatch::Clock::now())) {
    case WebProcessWatch::Outcome::Reload:
      // Nothing is stored: the page starts again as it does at start-up.
      loadStartPage(window);
      return;
    case WebProcessWatch::Outcome::FailBeforeLoad:
      abortWithDiagnostic(
          std::string("error while running application: the page's web process ended before the page loaded: ") +
          describeEnd(reason));
    case WebProcessWatch::Outcome::FailTooOften:
      abortWithDiagnostic(
          "error while running application: the page's web process ended " +
          std::to_string(WebProcessWatch::kMaxEnds + 1) + " times within " +
          std::to_string(std::chrono::duration_cast<std::chrono::seconds>(WebProcessWatch::kWindow).count()) +
          " seconds: " + describeEnd(reason));
  }
}

}  // namespace

void loadStartPage(WindowHandle& window) {
  window.guard.hostLoadPending = true;
  webkit_web_view_load_uri(window.webView.get(), window.guard.startUrl.c_str());
}

void guardWebView(WindowHandle& window, WebKitWebContext* context, std::string startUrl,
                  const std::vector<ContextMenuItem>& menuItems) {
  WebKitWebView* webView = window.webView.get();
  window.guard.startUrl = std::move(startUrl);
  window.guard.keptMenuActions.clear();
  for (ContextMenuItem item : menuItems) window.guard.keptMenuActions.push_back(engineAction(item));
  g_signal_connect(webView, "decide-policy", G_CALLBACK(decidePolicy), &window);
  g_signal_connect(webView, "context-menu", G_CALLBACK(trimContextMenu), &window);
  g_signal_connect(context, "download-started", G_CALLBACK(cancelDownload), nullptr);
  g_signal_connect(webView, "load-changed", G_CALLBACK(onLoadChanged), &window);
  g_signal_connect(webView, "load-failed", G_CALLBACK(onLoadFailed), &window);
  g_signal_connect(webView, "web-process-terminated", G_CALLBACK(onWebProcessEnded), &window);
}

}  // namespace platform
