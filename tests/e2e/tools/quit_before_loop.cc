// Zevrin's Quit action taken while no event loop runs: the exit request
// cannot be delivered, so the clean-up runs and the process ends at once with
// status 0. Prints a line first, so a test sees the program got that far.

#include <cstdio>

#include "host/menu_setup.h"
#include "host/startup_bundle.h"
#include "platform/app.h"

int main() {
  platform::Builder builder;
  auto app = builder.build(zevrin::makeStartupBundle());
  std::puts("built; quitting without a loop");
  std::fflush(stdout);
  zevrin::quit(*app);
  std::puts("still running after Quit");
  return 3;
}
