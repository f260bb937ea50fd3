#pragma once
// Running one piece of work on a thread whose stack size is fixed, whatever
// the calling thread's own stack is.

#include <cstddef>
#include <functional>

namespace platform {

/// Runs `work` on a new thread with a `stackBytes` stack and waits for it to
/// finish. Throws std::system_error when the thread cannot be started, with the
/// message "unable to create thread with 8MiB stack" for an 8 MiB stack.
void runOnThreadWithStack(std::size_t stackBytes, const std::function<void()>& work);

}  // namespace platform
