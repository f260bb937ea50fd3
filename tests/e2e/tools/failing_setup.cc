// A program on the same platform layer as zevrin whose setup hook fails, so a
// test can see how start-up ends when it does.

#include "host/startup_bundle.h"
#include "platform/app.h"
#include "platform/url_opener.h"

int main() {
  platform::Builder builder;
  builder.registerService(platform::urlOpenerService());
  builder.setup([](platform::App&) -> std::optional<std::string> { return "the menu could not be built"; });
  auto app = builder.build(zevrin::makeStartupBundle());
  app->run();
}
