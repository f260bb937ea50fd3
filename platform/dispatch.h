#pragma once
// Where a page command goes once its bridge key has been checked.

#include <functional>
#include <string>
#include <string_view>

#include "platform/page_command.h"
#include "platform/permissions.h"

namespace platform {

struct DispatchTargets {
  const PermissionTables& permissions;
  /// A service's command: the service's name and the command after "plugin:NAME|".
  /// Returns whether a service handled it.
  std::function<bool(std::string_view service, const std::string& command, PageCommand&)> service;
  /// Every command not addressed to a service. Returns whether it was handled.
  std::function<bool(PageCommand&)> handler;
};

/// Runs the permission check, then hands the command to its service or to the
/// application's handler. A refused command is answered with "Command NAME not
/// allowed by ACL", one nobody handles with "Command NAME not found".
void dispatchPageCommand(const DispatchTargets& targets, PageCommand command);

}  // namespace platform
