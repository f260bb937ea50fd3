// What a web view would do as a browser and an application window must not:
// leave its origin, open windows, download, offer browser menu items, or stay
// frozen on a page whose process has ended.

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/app_impl.h"
#include "platform/fatal.h"
#include "platform/gobject_ptr.h"

namespace platform {
namespace {

bool sameOrigin(std::string_view target, std::string_view origin) {
  return target.substr(0, origin.size()) == origin && (target.size() == origin.size() || target[origin.size()] == '/' ||
                                                       target[origin.size()] == '?' || target[origin.size()] == '#');
}

// The page must stay on its own origin: only then does the bridge, and the key
// inside it, never reach another page. Links leave through the host's commands.
// A response the view cannot show would become a download: it is dropped.
gboolean decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
  const std::string& origin = *static_cast<const std::string*>(data);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      auto* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      if (sameOrigin(uri ? uri : "", origin)) return FALSE;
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

// Editing a field and copying are all that a menu offers here: nothing that
// navigates, reloads, opens a window, downloads, shows an image or inspects.
bool keepsMenuAction(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
    case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS:
    case WEBKIT_CONTEXT_MENU_ACTION_UNICODE:
    case WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD:
      return true;
    default:
      return false;
  }
}

/// Leaves only the kept items, with a separator only between two of them where
/// the engine had one. TRUE (no menu at all) when nothing is left.
gboolean trimContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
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
    } else if (keepsMenuAction(webkit_context_menu_item_get_stock_action(item))) {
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

WindowHandle* windowOf(App::Impl& impl, WebKitWebView* webView) {
  auto it = std::find_if(impl.windows.begin(), impl.windows.end(),
                         [&](const auto& handle) { return handle->webView.get() == webView; });
  return it == impl.windows.end() ? nullptr : it->get();
}

void onLoadChanged(WebKitWebView* webView, WebKitLoadEvent event, gpointer data) {
  auto& impl = *static_cast<App::Impl*>(data);
  WindowHandle* window = windowOf(impl, webView);
  if (!window) return;
  if (event == WEBKIT_LOAD_STARTED) window->loadFailed = false;
  if (event == WEBKIT_LOAD_FINISHED && !window->loadFailed) window->processWatch.pageLoaded();
}

gboolean onLoadFailed(WebKitWebView* webView, WebKitLoadEvent, gchar*, GError*, gpointer data) {
  if (WindowHandle* window = windowOf(*static_cast<App::Impl*>(data), webView)) window->loadFailed = true;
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

void onWebProcessEnded(WebKitWebView* webView, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto& impl = *static_cast<App::Impl*>(data);
  // Windows are taken down on purpose while the program ends.
  if (!impl.loopRunning) return;
  WindowHandle* window = windowOf(impl, webView);
  if (!window) return;
  switch (window->processWatch.processEnded(WebProcessWatch::Clock::now())) {
    case WebProcessWatch::Outcome::Reload:
      // Nothing is stored: the page starts again as it does at start-up.
      webkit_web_view_load_uri(webView, window->startUrl.c_str());
      return;
    case WebProcessWatch::Outcome::FailBeforeLoad:
      abortWithDiagnostic(
          std::string("error while running application: the page's web process ended before the page loaded: ") +
          describeEnd(reason));
    case WebProcessWatch::Outcome::FailTooOften:
      abortWithDiagnostic("error while running application: the page's web process ended " +
                          std::to_string(WebProcessWatch::kMaxEnds + 1) +
                          " times within 60 seconds: " + describeEnd(reason));
  }
}

}  // namespace

void guardWebView(App::Impl& impl, WebKitWebContext* context, WebKitWebView* webView, const std::string& origin) {
  g_signal_connect_data(
      webView, "decide-policy", G_CALLBACK(decidePolicy), new std::string(origin),
      [](gpointer data, GClosure*) { delete static_cast<std::string*>(data); }, GConnectFlags(0));
  g_signal_connect(webView, "context-menu", G_CALLBACK(trimContextMenu), nullptr);
  g_signal_connect(context, "download-started", G_CALLBACK(cancelDownload), nullptr);
  g_signal_connect(webView, "load-changed", G_CALLBACK(onLoadChanged), &impl);
  g_signal_connect(webView, "load-failed", G_CALLBACK(onLoadFailed), &impl);
  g_signal_connect(webView, "web-process-terminated", G_CALLBACK(onWebProcessEnded), &impl);
}

}  // namespace platform
