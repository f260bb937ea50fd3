#pragma once
// The session bus as the engine's sandbox sees it: the engine's D-Bus proxy
// binds the bus's socket (or its folder) from the address in the environment,
// and a bind that fails, or that lands on a folder it cannot write, ends the
// whole program.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// The socket path that the engine's D-Bus proxy binds for a session bus
/// `address`, cut as the engine cuts it: an address that begins with "unix:"
/// and holds "path=", from there to the next "," or the end (an empty path
/// too). Nothing for any other address: abstract sockets, "tcp:", and so on.
std::optional<std::string> sessionBusSocketPath(std::string_view address);

/// Whether a connection to the session bus at `address` succeeds, as the
/// engine's proxy would make it: where the address names a socket path
/// (`sessionBusSocketPath`), that path must take a connection (a folder, a
/// socket nobody listens on, a missing path or a path that is not the whole
/// address's first do not); any other address must take one through GIO's own
/// transports. Only the transport is tried, never the bus's authentication, so
/// an answer costs a connect(2) on a live session bus.
bool sessionBusAnswers(const std::string& address);

}  // namespace platform
