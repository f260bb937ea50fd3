#pragma once
// The messages the page's bridge posts to the host, and how one becomes a page
// command. Everything here is pure: no engine types, so a test or a fuzzer can
// drive the whole path from the raw text to the reply.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/command_args.h"
#include "platform/dispatch.h"
#include "platform/page_command.h"

namespace platform {

/// The largest message read, in bytes. The page's calls are a few hundred
/// bytes; the limit keeps a hostile page from making the host grow with it.
inline constexpr std::size_t kMaxBridgeMessageBytes = 1024 * 1024;

/// The deepest nesting of objects and arrays read in a message, the message's
/// own object counted as 1. The parse stops as soon as it is passed.
inline constexpr std::size_t kMaxBridgeMessageDepth = 64;

/// What the page is told of a message that is not a call of its own bridge: no
/// key or the wrong one, a malformed message, or one beyond the limits. It
/// tells nothing of the key.
inline constexpr std::string_view kBridgeRefusal = "refused: not a call of this page's bridge";

/// One call as the bridge posts it: a JSON text of
/// {"key": ..., "cmd": ..., "payload": {"json": ...} | {"bytes": [0-255, ...]}}.
struct BridgeMessage {
  std::string key;
  std::string command;
  Payload payload;
};

/// Nothing for any text that is not a well-formed bridge message, and for one
/// longer than kMaxBridgeMessageBytes or nested deeper than
/// kMaxBridgeMessageDepth.
std::optional<BridgeMessage> parseBridgeMessage(std::string_view json);

/// Compares two keys in time that depends only on their lengths.
bool keysMatch(std::string_view expected, std::string_view given);

/// Answers one raw message from the page of window `label`: a message that
/// parseBridgeMessage refuses or that does not carry `key` is rejected with
/// kBridgeRefusal and goes no further; any other becomes a page command for
/// dispatchPageCommand. Either way `reply` is answered exactly once.
void answerBridgeMessage(std::string_view text, std::string_view key, const std::string& label,
                         const DispatchTargets& targets, Reply reply);

}  // namespace platform
