#pragma once
// Zevrin's page commands, and what carrying them out takes from the host.

#include <functional>
#include <string_view>

#include "host/announce.h"
#include "platform/app.h"
#include "platform/page_command.h"

namespace zevrin {

struct PageCommandActions {
  /// Opens a link in the desktop's default handler.
  std::function<void(std::string_view url)> open;
  /// Gives a window's status to screen readers, heard once it has settled.
  Announce announceTotal;
  /// Has screen readers say what the user has just reached, at once.
  Announce announceField;
};

/// Hands `command` to the one of Zevrin's commands it names: open_external_link,
/// announce_total or announce_field. Returns false for any other name, which the
/// bridge then rejects as not found.
bool handlePageCommand(platform::PageCommand& command, const PageCommandActions& actions);

/// The application's command handler: the commands above, opening through the
/// URL-opener service and announcing in the calling window.
bool handleCommand(platform::App& app, platform::PageCommand& command);

}  // namespace zevrin
