#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// Where a grant applies: label patterns for windows and for web views. A
/// pattern is matched against the whole label, byte for byte, except that each
/// "*" stands for any run of characters, the empty run included ("*" matches
/// every label, "main*" matches "main" and "main-2"). A grant matches a caller
/// when the window label matches one of `windows` or the web view label matches
/// one of `webviews`; a grant with both lists empty matches nothing.
struct Grant {
  std::vector<std::string> windows;
  std::vector<std::string> webviews;
  /// Opaque scope values handed to the command when the grant allows it.
  std::vector<std::string> scopes;
};

/// Which commands may run. Keys are full command names
/// ("plugin:window|set_title", or an application command's name), compared
/// byte for byte. Empty tables refuse every service command.
struct PermissionTables {
  std::map<std::string, std::vector<Grant>, std::less<>> allowed;
  std::map<std::string, std::vector<Grant>, std::less<>> denied;
  /// Scope values per command and per whole service ("window"), for the
  /// services to read; the decision below does not consult them.
  std::map<std::string, std::vector<std::string>, std::less<>> commandScopes;
  std::map<std::string, std::vector<std::string>, std::less<>> serviceScopes;
  /// True when the application publishes a permission manifest for its own
  /// commands; then every name without "plugin:" is checked too. Without it,
  /// only the application commands that `allowed` or `denied` lists are.
  bool appCommandsChecked = false;
};

/// The bridge's internal command for fetching channel data, which is never
/// refused.
inline constexpr std::string_view kFetchChannelDataCommand = "plugin:__bridge|fetch_channel_data";

enum class Route {
  AppHandler,  ///< not a service command: no check, the application's handler decides
  Allowed,     ///< a service command the caller may run
  Refused,     ///< a service command the caller may not run
};

struct CheckResult {
  Route route;
  /// For Allowed: the allowing grants that match the caller (empty for the
  /// internal fetch command). Carried for a command that wants its scopes;
  /// no command here reads them.
  std::vector<Grant> grants;
  /// For Refused: "Command NAME not allowed by ACL", the text the page's call
  /// is rejected with.
  std::string refusal;
};

/// Decides a page command, in this order: a name that does not begin with
/// "plugin:" goes to the application's handler unchecked (unless
/// `appCommandsChecked`, or the tables list it); the internal fetch command is
/// allowed; any other command is allowed only if no denying grant matches the
/// caller and at least one allowing grant does, and refused otherwise.
CheckResult checkCommand(const PermissionTables& tables, std::string_view command, std::string_view windowLabel,
                         std::string_view webviewLabel);

/// Whether `label` matches `pattern` (exact bytes, "*" for any run).
bool labelMatches(std::string_view pattern, std::string_view label);

}  // namespace platform
