#pragma once
// Which service commands Zevrin's page may run.

#include "platform/permissions.h"

namespace zevrin {

/// Every service command ("plugin:...") is refused, the URL opener's included.
/// The page's footer links open through the program's own command
/// open_external_link, which the tables do not check. announce_total and
/// announce_field are allowed in the main window alone: no other page speaks to
/// the user through them.
platform::PermissionTables permissionTables();

}  // namespace zevrin
