/*
 * Cuts the socket path out of a D-Bus address by plain text search, without unescaping it.
 */
#include "platform/session_bus_address.h"

namespace platform {

std::optional<std::string> sessionBusSocketPath(std::string_view address) {
  if (!address.starts_with("unix:")) return std::nullopt;
  constexpr std::string_view kKey = "path=";
  std::size_t at = address.find(kKey);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = address.substr(at + kKey.size());
  // Without a comma, find gives npos and the whole rest is taken.
  return std::string(rest.substr(0, rest.find(',')));
}

}  // namespace platform
