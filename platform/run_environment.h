#pragma once
// Variables the platform sets in its own environment for the run, which the
// engine's processes inherit, and the user's own environment for the programs
// it starts on the user's behalf (a browser), which must never see them.

#include <optional>
#include <string>
#include <vector>

#include "platform/gobject_ptr.h"

namespace platform {

/// A variable as the user gave it to the run: its value, or none when unset.
struct UserValue {
  std::string name;
  std::optional<std::string> value;
};

/// Sets `name` to `value` in the process's environment, first remembering the
/// user's value (the first time a name is set). On the main thread, before
/// any other thread reads the environment.
void setForRun(const char* name, const char* value);

/// `environment` (as g_get_environ gives it) with each of `userValues` put
/// back: the user's value, or the variable left out where the user had none.
GStrvPtr withUserValues(GStrvPtr environment, const std::vector<UserValue>& userValues);

/// The process's environment with every variable that setForRun changed as
/// the user gave it.
GStrvPtr userEnvironment();

}  // namespace platform
