/*
 * Builds the allow table, whose window name must equal the label mainWindow() sets in
 * host/startup_bundle.cc.
 */
#include "host/permission_tables.h"

namespace zevrin {

platform::PermissionTables permissionTables() {
  platform::PermissionTables tables;
  for (const char* command : {"announce_total", "announce_field"})
    tables.allowed[command] = {platform::Grant{.windows = {"main"}, .webviews = {}, .scopes = {}}};
  return tables;
}

}  // namespace zevrin
