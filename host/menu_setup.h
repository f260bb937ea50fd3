#pragma once
// The application menu: Zevrin › Quit (Ctrl+Q).

#include <optional>
#include <string>

#include "platform/app.h"

namespace zevrin {

/// The setup hook: builds the menu, makes it the application-wide menu and
/// registers its listener. Returns an error text when any step fails.
std::optional<std::string> setupMenu(platform::App& app);

/// Ends the application with status 0: through the event loop when it still
/// runs, at once otherwise.
void quit(platform::App& app);

}  // namespace zevrin
