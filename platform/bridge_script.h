#pragma once
// The script that gives every page its bridge to the host, and the format of
// the messages it posts.

#include <optional>
#include <string>
#include <string_view>

#include "command_args.h"

namespace platform {

/// The engine's script-message channel the bridge posts to.
inline constexpr std::string_view kBridgeChannel = "__host_bridge";

/// Creates the page's global `__HOST__` with `core.invoke(name, args = {})`.
/// Every call carries `key`; an ArrayBuffer or typed array travels as a bytes
/// payload, anything else as JSON; a rejection reaches the page as bare text.
std::string bridgeScript(std::string_view key);

/// One call as the bridge posts it: a JSON text of
/// {"key": ..., "cmd": ..., "payload": {"json": ...} | {"bytes": [0-255, ...]}}.
struct BridgeMessage {
  std::string key;
  std::string command;
  Payload payload;
};

/// Nothing for any text that is not a well-formed bridge message.
std::optional<BridgeMessage> parseBridgeMessage(std::string_view json);

/// Compares two keys in time that depends only on their lengths.
bool keysMatch(std::string_view expected, std::string_view given);

}  // namespace platform
