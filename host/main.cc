// Zevrin's entry point: assemble the application and run it until it ends.

#include <exception>
#include <optional>
#include <string>
#include <system_error>

#include "host/menu_setup.h"
#include "host/page_commands.h"
#include "host/startup_bundle.h"
#include "platform/fatal.h"
#include "platform/stack_thread.h"
#include "platform/url_opener.h"

namespace {

// Equals 8,388,608 bytes, the size the thread-creation error text quoted below calls 8MiB.
constexpr std::size_t kBundleStackBytes = 8 * 1024 * 1024;

[[noreturn]] void fail(const char* what, const std::exception& error) {
  platform::abortWithDiagnostic(std::string(what) + error.what());
}

}  // namespace

int main() {
  std::optional<platform::Builder> builder;
  try {
    builder.emplace();
  } catch (const platform::StartupError& error) {
    fail("", error);  // "failed to make the bridge key: ..." names itself
  } catch (const std::exception& error) {
    fail("failed to prepare the run: ", error);
  }
  builder->registerService(platform::urlOpenerService());
  builder->setup(zevrin::setupMenu);
  builder->commandHandler(zevrin::handleCommand);

  std::optional<platform::StartupBundle> bundle;
  try {
    platform::runOnThreadWithStack(kBundleStackBytes, [&] { bundle = zevrin::makeStartupBundle(); });
  } catch (const std::system_error& error) {
    fail("", error);  // "unable to create thread with 8MiB stack: ..." names itself
  } catch (const std::exception& error) {
    fail("failed to assemble the start-up bundle: ", error);
  }

  std::unique_ptr<platform::App> app;
  try {
    app = builder->build(std::move(*bundle));
  } catch (const std::exception& error) {
    fail("error while running application: ", error);
  }
  app->run();
}
