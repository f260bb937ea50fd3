/*
 * Supplies a service whose page commands start a desktop launcher for a URL, a path or an item's
 * folder. The link-click script and the page's opener object both send commands that handleCommand
 * answers: it decodes one string argument, looks up the UrlOpener that the setup step registered
 * with the application, and settles the reply.
 */
#include "platform/url_opener.h"

#include <memory>
#include <utility>

#include "platform/command_args.h"

namespace platform {
namespace {

// Swallows clicks on links that would leave the page for another origin in a
// new window, and hands them to the service's open-URL command instead.
constexpr const char* kLinkClickScript = R"JS((() => {
  "use strict";
  const openable = ["http:", "https:", "mailto:", "tel:"];
  window.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = event.composedPath().find((node) => node instanceof HTMLAnchorElement);
    if (!link || !link.href) return;
    if (link.target !== "_blank" && !event.ctrlKey && !event.shiftKey) return;
    const url = new URL(link.href);
    if (url.origin === window.location.origin || !openable.includes(url.protocol)) return;
    event.preventDefault();
    window.__HOST__?.core.invoke("plugin:opener|open_url", { url: url.href }).catch(() => {});
  });
})();
)JS";

// A property defined this way can be neither reassigned nor deleted, and the freeze fixes its
// three functions, so later scripts in the page cannot swap them.
constexpr const char* kPageScript = R"JS((() => {
  "use strict";
  const host = window.__HOST__;
  if (!host) return;
  const call = (command, args) => host.core.invoke("plugin:opener|" + command, args);
  Object.defineProperty(host, "opener", {
    value: Object.freeze({
      openUrl: (url, openWith) => call("open_url", { url, with: openWith }),
      openPath: (path, openWith) => call("open_path", { path, with: openWith }),
      revealItemInDir: (path) => call("reveal_item_in_dir", { path }),
    }),
  });
})();
)JS";

// "/a/b" gives "/a", "/b" gives "/" rather than an empty string, and a bare "b" gives ".".
std::string parentFolder(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Returns false, with the reply untouched, only for a command that is not one of the three;
// otherwise the reply is rejected or resolved once and the result is true.
bool handleCommand(App& app, const std::string& command, PageCommand& call) {
  const char* key = command == "open_url" ? "url" : "path";
  if (command != "open_url" && command != "open_path" && command != "reveal_item_in_dir") return false;
  auto decoded = decodeStringArg(call.payload, "plugin:opener|" + command, key);
  if (auto* error = std::get_if<ArgError>(&decoded)) {
    call.reply.reject(error->message);
    return true;
  }
  std::string target = std::get<std::string>(decoded);
  // Revealing opens the folder that holds the item, without selecting the item in it.
  if (command == "reveal_item_in_dir") target = parentFolder(target);
  if (const UrlOpener* opener = app.state<UrlOpener>()) opener->open(target);
  call.reply.resolve(nullptr);
  return true;
}

}  // namespace

UrlOpener::UrlOpener() : UrlOpener(startDetached) {}

UrlOpener::UrlOpener(LauncherStart start) : start_(std::move(start)) {}

std::optional<std::string> UrlOpener::open(std::string_view text) const { return openWithLauncherChain(text, start_); }

Service urlOpenerService() {
  return Service{
      std::string(kUrlOpenerService),
      kLinkClickScript,
      [](App& app) -> std::optional<std::string> {
        app.manage(std::make_shared<UrlOpener>());
        return std::nullopt;
      },
      handleCommand,
  };
}

std::string urlOpenerPageScript() { return kPageScript; }

}  // namespace platform
