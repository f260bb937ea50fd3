#pragma once
// The page command that opens a link in the desktop's default handler, one of
// the three that host/page_commands.h hands out.

#include <functional>
#include <string_view>

#include "platform/page_command.h"

namespace zevrin {

/// Handles "open_external_link" (compared byte for byte) and nothing else:
/// decodes the string argument `url`, passes it unchanged to `open`, ignores
/// the outcome and replies null. A bad argument is rejected with its text.
/// Returns whether the command was handled.
bool handleOpenExternalLink(platform::PageCommand& command, const std::function<void(std::string_view)>& open);

}  // namespace zevrin
