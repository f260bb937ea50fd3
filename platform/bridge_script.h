#pragma once
// The script that gives every page its bridge to the host.

#include <string>
#include <string_view>

namespace platform {

/// The engine's script-message channel the bridge posts to.
inline constexpr std::string_view kBridgeChannel = "__host_bridge";

/// Creates the page's global `__HOST__` with `core.invoke(name, args = {})`.
/// Every call carries `key`; an ArrayBuffer or typed array travels as a bytes
/// payload, anything else as JSON; a rejection reaches the page as bare text.
/// The script takes every function it calls later while it is injected, before
/// any page script runs, and writes the text that holds the key itself, so no
/// global, prototype or toJSON that page code replaces ever sees the key.
std::string bridgeScript(std::string_view key);

}  // namespace platform
