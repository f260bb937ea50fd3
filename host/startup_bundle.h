#pragma once
// Zevrin's built-in settings: every value is a constant compiled into the program.

#include "platform/app.h"

namespace zevrin {

/// Assembles the whole StartupBundle from constants. Reads no file.
platform::StartupBundle makeStartupBundle();

}  // namespace zevrin
