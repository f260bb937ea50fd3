#include "platform/run_end.h"

#include <cstdlib>
#include <vector>

namespace platform {
namespace {

// Never destroyed: the exit handler reads it after static objects are gone.
std::vector<void (*)()>& steps() {
  static auto* registered = new std::vector<void (*)()>();
  return *registered;
}

}  // namespace

void atRunEnd(void (*step)()) {
  static const bool installed = std::atexit(endRun) == 0;
  static_cast<void>(installed);
  steps().push_back(step);
}

void endRun() {
  auto& pending = steps();
  while (!pending.empty()) {
    void (*step)() = pending.back();
    pending.pop_back();
    step();
  }
}

}  // namespace platform
