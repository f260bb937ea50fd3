#pragma once
// What the page tells the host for screen readers to hear: the web engine tells
// them of no change of text in a page.

#include <functional>
#include <string_view>

#include "platform/page_command.h"

namespace zevrin {

/// Where an announcement goes: the calling window's label and the text.
using Announce = std::function<void(std::string_view windowLabel, std::string_view text)>;

/// Handles "announce_total" (the total as shown, or the prompt: the window's
/// status, heard once it has settled) and "announce_field" (the count field just
/// reached: heard at once), compared byte for byte, and nothing else. Decodes
/// the string argument `text`, passes it unchanged with the calling window's
/// label to `total` or `field`, and replies null. A bad argument is rejected
/// with its text. Returns whether the command was handled.
bool handleAnnounce(platform::PageCommand& command, const Announce& total, const Announce& field);

}  // namespace zevrin
