#pragma once
// Which service commands Zevrin's page may run.

#include "platform/permissions.h"

namespace zevrin {

/// Empty: every service command ("plugin:...") is refused, the URL opener's
/// included. The page's footer links open through the program's own command
/// open_external_link, which the tables do not check.
platform::PermissionTables permissionTables();

}  // namespace zevrin
