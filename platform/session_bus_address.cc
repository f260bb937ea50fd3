/*
 * Tests whether a session bus address leads to a listener: a socket path cut from the address is
 * probed with a raw connect, and an address without one is left to GIO.
 */
#include "platform/session_bus_address.h"

#include <gio/gio.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/gobject_ptr.h"

namespace platform {
namespace {

bool socketTakesConnection(const std::string& path) {
  sockaddr_un target{};
  target.sun_family = AF_UNIX;
  // An empty path would start with a zero byte, which Linux takes for an abstract name; the strict
  // bound keeps a terminating zero.
  if (path.empty() || path.size() >= sizeof target.sun_path) return false;
  std::memcpy(target.sun_path, path.data(), path.size());
  // Non-blocking: a bus whose queue of new connections is full answers
  // EAGAIN at once, where a blocking connect would wait for it; it still
  // listens, so it counts.
  const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (probe < 0) return false;
  const bool connected =
      ::connect(probe, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0 || errno == EAGAIN;
  ::close(probe);
  return connected;
}

}  // namespace

std::optional<std::string> sessionBusSocketPath(std::string_view address) {
  if (!address.starts_with("unix:")) return std::nullopt;
  constexpr std::string_view kKey = "path=";
  std::size_t at = address.find(kKey);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = address.substr(at + kKey.size());
  // With no comma, find gives npos and the rest is kept whole: "unix:path=/a,guid=1" gives "/a",
  // but "unix:path=/a;unix:path=/b" gives "/a;unix:path=/b".
  return std::string(rest.substr(0, rest.find(',')));
}

bool sessionBusAnswers(const std::string& address) {
  // An empty path is still a value here, so it fails in the probe and never reaches GIO.
  if (const std::optional<std::string> socket = sessionBusSocketPath(address)) return socketTakesConnection(*socket);
  if (!g_dbus_is_address(address.c_str())) return false;
  auto stream =
      GObjectPtr<GIOStream>::adopt(g_dbus_address_get_stream_sync(address.c_str(), nullptr, nullptr, nullptr));
  return static_cast<bool>(stream);
}

}  // namespace platform
