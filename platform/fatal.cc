/*
 * Flushes the line before endRun, and calls endRun explicitly because abort runs no exit handlers.
 */
#include "platform/fatal.h"

#include <cstdio>
#include <cstdlib>

#include "platform/run_end.h"

namespace platform {

void abortWithDiagnostic(std::string_view line) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  std::fflush(stderr);
  endRun();
  std::abort();
}

}  // namespace platform
