#include "platform/app.h"

#include <cstdlib>
#include <system_error>

#include "platform/app_impl.h"
#include "platform/app_registration.h"
#include "platform/bridge_key.h"
#include "platform/fatal.h"
#include "platform/gl_left_out.h"
#include "platform/jit_left_out.h"
#include "platform/run_end.h"
#include "platform/run_folder.h"
#include "platform/web_context.h"

namespace platform {
namespace {

[[noreturn]] void failSetup(const std::string& error) { abortWithDiagnostic("Failed to setup app: " + error); }

bool isRemote(const App::Impl& impl) {
  return impl.application && g_application_get_is_remote(G_APPLICATION(impl.application.get()));
}

// A later start asks this instance to come back to the user.
void onActivate(GApplication*, gpointer data) {
  for (auto& window : static_cast<App::Impl*>(data)->windows)
    if (window->showing) window->showing->present();
}

}  // namespace

namespace {

// The builder's first act: nothing may read the user's folders before, and
// no other thread runs yet while the environment changes.
std::string prepareRunThenMakeBridgeKey() {
  prepareRunFolders();
  leaveGlDriversOut();
  leaveJitOut();
  try {
    return makeBridgeKey();
  } catch (const std::system_error& error) {
    throw StartupError(std::string("failed to make the bridge key: ") + error.what());
  }
}

}  // namespace

Builder::Builder() : bridgeKey_(prepareRunThenMakeBridgeKey()) {
  setup_ = [](App&) { return std::optional<std::string>(); };
  commandHandler_ = [](App&, PageCommand&) { return false; };
}

Builder& Builder::registerService(Service service) {
  services_.push_back(std::move(service));
  return *this;
}

Builder& Builder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

Builder& Builder::commandHandler(CommandHandler handler) {
  commandHandler_ = std::move(handler);
  return *this;
}

std::unique_ptr<App> Builder::build(StartupBundle bundle) {
  startSandboxCheck();
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = g_getenv("DISPLAY");
    throw StartupError(std::string("cannot open display: ") + (display ? display : ""));
  }
  std::unique_ptr<App> app(new App());
  App::Impl& impl = *app->impl_;
  impl.bundle = std::move(bundle);
  impl.bridgeKey = std::move(bridgeKey_);
  impl.services = std::move(services_);
  impl.setupHook = std::move(setup_);
  impl.commandHandler = std::move(commandHandler_);
  impl.loop.reset(g_main_loop_new(nullptr, FALSE));
  const std::string& identifier = impl.bundle.settings.identifier;
  if (!identifier.empty()) g_set_prgname(identifier.c_str());
  impl.application = registerApplication(identifier);
  if (impl.application && !isRemote(impl))
    g_signal_connect(impl.application.get(), "activate", G_CALLBACK(onActivate), &impl);

  for (const Service& service : impl.services) {
    if (!service.setup) continue;
    if (auto error = service.setup(*app))
      throw StartupError("failed to initialize plugin `" + service.name + "`: " + *error);
  }
  return app;
}

App::App() : impl_(std::make_unique<Impl>()) { impl_->app = this; }
App::~App() = default;

const StartupBundle& App::bundle() const noexcept { return impl_->bundle; }

namespace {

StatusAnnouncer* announcerOf(App::Impl& impl, std::string_view windowLabel) {
  for (auto& window : impl.windows)
    if (window->label == windowLabel) return window->announcer.get();
  return nullptr;
}

}  // namespace

bool App::announceStatus(std::string_view windowLabel, std::string_view text) {
  StatusAnnouncer* announcer = announcerOf(*impl_, windowLabel);
  if (announcer) announcer->setStatus(text);
  return announcer != nullptr;
}

bool App::announceNow(std::string_view windowLabel, std::string_view text) {
  StatusAnnouncer* announcer = announcerOf(*impl_, windowLabel);
  if (announcer) announcer->presentNow(text);
  return announcer != nullptr;
}

void App::run() {
  // Another instance runs under the identifier: it is the one the user gets.
  if (isRemote(*impl_)) {
    activateRunningInstance(impl_->application.get());
    cleanupAndExit(0);
  }
  // The loop reports ready from its first turn: windows are created and the
  // setup hook runs there, before any user event is handled. The web views
  // and their pages come only once the hook has succeeded, so that no process
  // of the engine (network, web, bubblewrap, D-Bus proxy) exists yet when a
  // failed start aborts.
  g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer data) -> gboolean {
        auto& app = *static_cast<App*>(data);
        App::Impl& impl = *app.impl_;
        for (const WindowSettings& settings : impl.bundle.settings.windows)
          if (settings.create) createWindow(impl, settings);
        // The hook runs at most once: take it out of its slot first.
        SetupHook hook = std::exchange(impl.setupHook, nullptr);
        if (hook) {
          if (auto error = hook(app)) failSetup("error encountered during setup hook: " + *error);
        }
        for (auto& window : impl.windows) openPage(*window);
        return G_SOURCE_REMOVE;
      },
      this, nullptr);

  endRunOnSignals();
  impl_->loopRunning = true;
  g_main_loop_run(impl_->loop.get());
  impl_->loopRunning = false;
  cleanupAndExit(impl_->exitCode);
}

bool App::requestExit(int code) {
  if (!impl_->loopRunning) return false;
  struct Request {
    App* app;
    int code;
  };
  // Queued even when called from the loop's own thread, so the caller returns
  // before the loop ends.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* request = static_cast<Request*>(data);
        endLoop(*request->app->impl_, request->code);
        return G_SOURCE_REMOVE;
      },
      new Request{this, code}, [](gpointer data) { delete static_cast<Request*>(data); });
  return true;
}

void App::cleanupAndExit(int status) {
  impl_->loopRunning = false;
  impl_->menuListeners.clear();
  for (auto& handle : impl_->windows) {
    if (handle->window) gtk_widget_destroy(GTK_WIDGET(handle->window.get()));
  }
  impl_->windows.clear();
  states_.clear();
  std::exit(status);
}

void App::setMenu(MenuBar menu) {
  impl_->appMenu = std::move(menu);
  for (auto& handle : impl_->windows) showMenuBar(*handle, *impl_->appMenu);
}

void App::onMenuEvent(MenuListener listener) { impl_->menuListeners.push_back(std::move(listener)); }

void endLoop(App::Impl& impl, int code) {
  impl.exitCode = code;
  g_main_loop_quit(impl.loop.get());
}

}  // namespace platform
