#include "host/permission_tables.h"

namespace zevrin {

platform::PermissionTables permissionTables() { return {}; }

}  // namespace zevrin
