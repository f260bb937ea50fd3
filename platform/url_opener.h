#pragma once
// The URL-opener service: opens URLs and paths with the desktop's launcher
// programs, and keeps a page's external-link clicks from navigating it.

#include <optional>
#include <string>
#include <string_view>

#include "platform/app.h"
#include "platform/launcher.h"

namespace platform {

/// The service's state, registered with the application while it is built.
class UrlOpener {
 public:
  /// Starts launchers with startDetached.
  UrlOpener();
  /// Starts launchers with `start` instead (the bridge fuzzer's recorder).
  explicit UrlOpener(LauncherStart start);

  /// Starts the first launcher program that can be started, detached, with
  /// `text` unchanged. Returns the last launcher's error when none started.
  std::optional<std::string> open(std::string_view text) const;

 private:
  LauncherStart start_;
};

inline constexpr std::string_view kUrlOpenerService = "opener";

/// The service to register with the builder: its link-click script, a setup
/// step that registers UrlOpener, and its page commands "open_url", "open_path"
/// and "reveal_item_in_dir".
Service urlOpenerService();

/// Adds `__HOST__.opener` with openUrl, openPath and revealItemInDir, each of
/// which sends the service's command through `core.invoke`; does nothing in a
/// page without `__HOST__`.
std::string urlOpenerPageScript();

}  // namespace platform
