#pragma once

#include <string_view>

namespace platform {

/// Ends a run that cannot go on: writes `line` and a newline to standard error,
/// runs what the run undoes as it ends (run_end.h) and aborts. The one way a failed start, or a run that cannot go on, ends.
[[noreturn]] void abortWithDiagnostic(std::string_view line);

}  // namespace platform
