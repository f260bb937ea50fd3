#include <gio/gio.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "platform/gobject_ptr.h"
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

/// A listening socket for `address` (any that GIO can listen on), held for as
/// long as the object lives.
class Listener {
 public:
  explicit Listener(GSocketAddress* address) : listener_(GObjectPtr<GSocketListener>::adopt(g_socket_listener_new())) {
    auto local = GObjectPtr<GSocketAddress>::adopt(address);
    listens_ = g_socket_listener_add_address(listener_.get(), local.get(), G_SOCKET_TYPE_STREAM,
                                             G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, nullptr);
  }
  void close() { g_socket_listener_close(listener_.get()); }
  bool listens() const { return listens_; }

 private:
  GObjectPtr<GSocketListener> listener_;
  bool listens_ = false;
};

TEST(SessionBusAddress, AnswersOnlyWhereAConnectionSucceeds) {
  char folderTemplate[] = "/tmp/zevrin-bus-XXXXXX";
  const std::string folder = g_mkdtemp(folderTemplate);
  const std::string live = folder + "/live";
  const std::string stale = folder + "/stale";
  const std::string plainFolder = folder + "/folder";
  ASSERT_EQ(0, ::mkdir(plainFolder.c_str(), 0700));

  Listener liveSocket(g_unix_socket_address_new(live.c_str()));
  ASSERT_TRUE(liveSocket.listens());
  Listener staleSocket(g_unix_socket_address_new(stale.c_str()));
  staleSocket.close();  // the file stays, with nobody listening
  const std::string abstractName = "zevrin-bus-test-" + std::to_string(::getpid());
  Listener abstractSocket(
      g_unix_socket_address_new_with_type(abstractName.c_str(), -1, G_UNIX_SOCKET_ADDRESS_ABSTRACT));

  struct BusCase {
    std::string address;
    bool answers;
  };
  // Addresses without a path go through GIO's transports: abstract sockets here,
  // which a build with no network (a network namespace of its own, as Debian's
  // build daemons have) still has, where TCP on a loopback that is down has not.
  const BusCase cases[] = {
      {"unix:path=" + live, true},
      {"unix:path=" + live + ",guid=0123456789abcdef0123456789abcdef", true},
      {"unix:path=" + stale, false},
      {"unix:path=" + plainFolder, false},
      {"unix:path=" + folder + "/missing", false},
      {"unix:path=/", false},
      {"unix:path=", false},
      {"unix:path=/" + std::string(200, 'x'), false},
      // The engine binds the whole rest of the address, not its first part.
      {"unix:path=" + live + ";unix:path=" + stale, false},
      {"unix:abstract=" + abstractName, true},
      {"unix:abstract=" + abstractName + "-nobody", false},
      {"not a bus", false},
      {"", false},
  };

  for (const auto& c : cases) EXPECT_EQ(c.answers, sessionBusAnswers(c.address)) << c.address;

  liveSocket.close();
  g_unlink(live.c_str());
  g_unlink(stale.c_str());
  g_rmdir(plainFolder.c_str());
  g_rmdir(folder.c_str());
}

}  // namespace
}  // namespace platform
