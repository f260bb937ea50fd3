/*
 * Changes environment variables for this process while remembering what the user had, so that
 * child programs can be given the original values.
 */
#include "platform/run_environment.h"

#include <glib.h>

#include <algorithm>

namespace platform {
namespace {

std::vector<UserValue>& userValues() {
  static std::vector<UserValue> values;
  return values;
}

}  // namespace

void setForRun(const char* name, const char* value) {
  std::vector<UserValue>& values = userValues();
  // Only the first call records. If the user had 1 and the run sets 2, then 3, the remembered
  // value stays 1.
  if (std::none_of(values.begin(), values.end(), [&](const UserValue& v) { return v.name == name; })) {
    const char* user = g_getenv(name);
    values.push_back({name, user ? std::optional<std::string>(user) : std::nullopt});
  }
  g_setenv(name, value, TRUE);
}

GStrvPtr withUserValues(GStrvPtr environment, const std::vector<UserValue>& values) {
  for (const UserValue& user : values) {
    // GLib takes over the array and may return a different one, so ownership is released before
    // the call and taken back after it.
    gchar** changed = user.value ? g_environ_setenv(environment.release(), user.name.c_str(), user.value->c_str(), TRUE)
                                 : g_environ_unsetenv(environment.release(), user.name.c_str());
    environment.reset(changed);
  }
  return environment;
}

GStrvPtr userEnvironment() { return withUserValues(GStrvPtr(g_get_environ()), userValues()); }

}  // namespace platform
