// A program on the same platform layer as zevrin whose setup hook fails, so a
// test can see how start-up ends when it does. Given "--hold", the hook first
// says on standard output that it runs and waits for a line on standard input:
// the test can look at what of the run exists while the hook runs.

#include <cstdio>
#include <cstring>
#include <string>

#include "host/startup_bundle.h"
#include "platform/app.h"
#include "platform/url_opener.h"

int main(int argc, char** argv) {
  const bool hold = argc > 1 && std::strcmp(argv[1], "--hold") == 0;
  platform::Builder builder;
  builder.registerService(platform::urlOpenerService());
  builder.setup([hold](platform::App&) -> std::optional<std::string> {
    if (hold) {
      std::puts("setting up");
      std::fflush(stdout);
      for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) {
      }
    }
    return "the menu could not be built";
  });
  auto app = builder.build(zevrin::makeStartupBundle());
  app->run();
}
