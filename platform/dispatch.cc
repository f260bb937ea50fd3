/*
 * Checks permission first, then routes by name prefix, and itself rejects whatever was refused or
 * left unhandled.
 */
#include "platform/dispatch.h"

namespace platform {
namespace {

constexpr std::string_view kServicePrefix = "plugin:";

}  // namespace

void dispatchPageCommand(const DispatchTargets& targets, PageCommand command) {
  // Copied because the targets get `command` by mutable reference, and the final rejection still
  // needs the name.
  const std::string name = command.name;
  CheckResult check = checkCommand(targets.permissions, name, command.windowLabel, command.webviewLabel);
  if (check.route == Route::Refused) {
    command.reply.reject(std::move(check.refusal));
    return;
  }
  bool handled = false;
  if (std::string_view(name).substr(0, kServicePrefix.size()) == kServicePrefix) {
    std::string_view rest = std::string_view(name).substr(kServicePrefix.size());
    // Splits at the first bar: "plugin:a|b|c" gives service "a" and command "b|c". Without a bar
    // it is rejected, never passed to the handler.
    std::size_t bar = rest.find('|');
    if (bar != std::string_view::npos && targets.service)
      handled = targets.service(rest.substr(0, bar), std::string(rest.substr(bar + 1)), command);
  } else if (targets.handler) {
    handled = targets.handler(command);
  }
  if (!handled) command.reply.reject("Command " + name + " not found");
}

}  // namespace platform
