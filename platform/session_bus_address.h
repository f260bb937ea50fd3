#pragma once
// The session bus as the engine's sandbox sees it: the engine's D-Bus proxy
// binds the bus's socket (or its folder) from the address in the environment,
// and a bind whose source is gone ends the whole program.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// The socket path that the engine's D-Bus proxy binds for a session bus
/// `address`, cut as the engine cuts it: an address that begins with "unix:"
/// and holds "path=", from there to the next "," or the end (an empty path
/// too). Nothing for any other address: abstract sockets, "tcp:", and so on.
std::optional<std::string> sessionBusSocketPath(std::string_view address);

}  // namespace platform
