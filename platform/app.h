#pragma once
// The application: builder, event loop, windows with their web views, the
// application-wide menu, page commands and exit requests. An application
// configures it with a StartupBundle, services, a setup hook and a command
// handler; the platform knows nothing of any particular application.

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/app_settings.h"
#include "platform/menu.h"
#include "platform/page_command.h"
#include "platform/permissions.h"

typedef struct _WebKitWebContext WebKitWebContext;

namespace platform {

class App;

/// Serves an application's packaged content to a web view under a private scheme.
struct ContentSource {
  /// Scheme "://" host, e.g. "app://localhost": the pages' origin, which the
  /// start URL is formed from and which a web view never leaves.
  std::string origin;
  /// Registers the scheme's handler on a web view's context.
  std::function<void(WebKitWebContext*)> registerOn;
};

/// Everything the application starts from; read-only once built.
struct StartupBundle {
  AppSettings settings;
  PackageDescription package;  // carried only
  RgbaImage defaultWindowIcon;
  ContentSource content;
  PermissionTables permissions;
  /// Scripts that services contribute to every page, run after the bridge.
  std::vector<std::string> servicePageScripts;
};

/// An error that ends start-up; `what()` is the diagnostic's description.
class StartupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A built-in or application service: its page commands are addressed as
/// "plugin:NAME|command".
struct Service {
  std::string name;
  /// Runs in every page, before the page's own scripts.
  std::string pageScript;
  /// Runs once while the application is built; an error text fails the build.
  std::function<std::optional<std::string>(App&)> setup;
  /// Gets the command name after "plugin:NAME|"; returns whether it handled it.
  std::function<bool(App&, const std::string& command, PageCommand&)> handle;
};

/// Returns an error text to fail start-up, nothing on success.
using SetupHook = std::function<std::optional<std::string>(App&)>;
/// Returns whether it handled the command; a handled command has been answered.
using CommandHandler = std::function<bool(App&, PageCommand&)>;
using MenuListener = std::function<void(App&, const MenuEvent&)>;

class Builder {
 public:
  /// Prepares the run's folders and makes the per-run bridge key; throws
  /// StartupError ("failed to make the bridge key: ...") when the operating
  /// system's random source fails.
  Builder();
  Builder& registerService(Service service);
  Builder& setup(SetupHook hook);
  Builder& commandHandler(CommandHandler handler);
  /// Opens the display and initialises the services in registration order;
  /// throws StartupError on failure.
  std::unique_ptr<App> build(StartupBundle bundle);

 private:
  std::string bridgeKey_;
  std::vector<Service> services_;
  SetupHook setup_;
  CommandHandler commandHandler_;
};

class App {
 public:
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  /// Runs the event loop, then ends the process with the loop's exit code.
  [[noreturn]] void run();

  /// Queues a request that the loop end with `code`; false when the loop is
  /// already gone and the request cannot be delivered.
  bool requestExit(int code);
  /// Empties the resource tables of the application and its windows, then ends
  /// the process at once with `status`.
  [[noreturn]] void cleanupAndExit(int status);

  /// Makes `menu` the application-wide menu, replacing any earlier one in every
  /// window that shows it.
  void setMenu(MenuBar menu);
  void onMenuEvent(MenuListener listener);

  const StartupBundle& bundle() const noexcept;

  /// Makes `text` the status of the window labelled `windowLabel` for screen
  /// readers: their status-bar command reads it, and it is spoken once it has
  /// settled (StatusAnnouncer). False when no such window is open.
  bool announceStatus(std::string_view windowLabel, std::string_view text);
  /// Has screen readers say `text` in that window at once, or as soon as the
  /// window is active. False when no such window is open.
  bool announceNow(std::string_view windowLabel, std::string_view text);

  /// Per-service state, one value of each type.
  template <typename T>
  void manage(std::shared_ptr<T> state) {
    states_[std::type_index(typeid(T))] = std::move(state);
  }
  template <typename T>
  T* state() const {
    auto it = states_.find(std::type_index(typeid(T)));
    return it == states_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

  struct Impl;

 private:
  friend class Builder;
  App();
  std::unique_ptr<Impl> impl_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

}  // namespace platform
