#include "platform/jit_left_out.h"

#include <jsc/jsc.h>

namespace platform {

void leaveJitOut() {
  static bool done = false;
  if (done) return;
  done = true;
  // Set in the process's own options, not through the environment (JSC_useJIT),
  // which the engine's processes would inherit.
  jsc_options_set_boolean(JSC_OPTIONS_USE_JIT, FALSE);
}

}  // namespace platform
