/*
 * Checks sessionBusSocketPath, which takes the socket path out of a D-Bus address, or gives
 * std::nullopt where the address names none.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/session_bus_address.h"

namespace platform {
namespace {

TEST(SessionBusAddress, SocketPathIsCutAsTheEngineCutsIt) {
  struct Case {
    const char* address;
    std::optional<std::string> path;
  };
  // The path key may come after other keys, as in "unix:guid=0123,path=/tmp/bus". An empty value
  // gives an empty path, which differs from std::nullopt. The "unix:" prefix must stand at the
  // very start, in lower case.
  const Case cases[] = {
      {"unix:path=/run/user/1000/bus", "/run/user/1000/bus"},
      {"unix:path=/tmp/dbus-x,guid=0123456789abcdef", "/tmp/dbus-x"},
      {"unix:guid=0123,path=/tmp/bus", "/tmp/bus"},
      {"unix:path=/tmp/a b/bus", "/tmp/a b/bus"},
      {"unix:path=", ""},
      {"unix:path=,guid=1", ""},
      // The engine cuts at the first ",", not at the ";" between addresses.
      {"unix:path=/a;unix:path=/b", "/a;unix:path=/b"},
      {"unix:abstract=/tmp/dbus-Xy1,guid=1", std::nullopt},
      {"unix:tmpdir=/tmp", std::nullopt},
      {"unix:runtime=yes", std::nullopt},
      {"tcp:host=localhost,port=4000", std::nullopt},
      {"autolaunch:", std::nullopt},
      {"disabled:", std::nullopt},
      {" unix:path=/tmp/bus", std::nullopt},
      {"UNIX:path=/tmp/bus", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(c.path, sessionBusSocketPath(c.address)) << c.address;
}

}  // namespace
}  // namespace platform
