/*
 * Decides whether a page's command may run for a given window and web view. checkCommand looks the
 * command up in the deny and allow tables through matchingGrants, which keeps the grants whose
 * patterns fit the caller, and labelMatches compares one pattern with one label. Nothing here
 * keeps state between calls, so the answer follows from the arguments alone.
 */
#include "platform/permissions.h"

#include <algorithm>

namespace platform {
namespace {

bool anyMatches(const std::vector<std::string>& patterns, std::string_view label) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const std::string& pattern) { return labelMatches(pattern, label); });
}

bool grantMatches(const Grant& grant, std::string_view windowLabel, std::string_view webviewLabel) {
  return anyMatches(grant.windows, windowLabel) || anyMatches(grant.webviews, webviewLabel);
}

// Returns copies, so a CheckResult stays valid whatever later happens to the tables.
std::vector<Grant> matchingGrants(const std::map<std::string, std::vector<Grant>, std::less<>>& table,
                                  std::string_view command, std::string_view windowLabel,
                                  std::string_view webviewLabel) {
  std::vector<Grant> matches;
  if (auto found = table.find(command); found != table.end()) {
    for (const Grant& grant : found->second)
      if (grantMatches(grant, windowLabel, webviewLabel)) matches.push_back(grant);
  }
  return matches;
}

}  // namespace

bool labelMatches(std::string_view pattern, std::string_view label) {
  // Greedy wildcard match with backtracking to the last "*": linear in practice.
  std::size_t p = 0, l = 0;
  std::size_t starAt = std::string_view::npos, resumeAt = 0;
  while (l < label.size()) {
    // Tested before the literal case, so that a "*" in the label cannot use up the pattern's "*"
    // as an ordinary byte.
    if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      resumeAt = l;
    } else if (p < pattern.size() && pattern[p] == label[l]) {
      ++p;
      ++l;
    } else if (starAt != std::string_view::npos) {
      // Lets the last "*" take one more byte and retries. For "a*bc" and "abbc", "c" fails against
      // the second "b"; the "*" then takes the first "b", and "bc" matches the rest.
      p = starAt + 1;
      l = ++resumeAt;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

CheckResult checkCommand(const PermissionTables& tables, std::string_view command, std::string_view windowLabel,
                         std::string_view webviewLabel) {
  // An entry counts even if its list of grants is empty or none fits the caller.
  const bool listed = tables.allowed.contains(command) || tables.denied.contains(command);
  if (!command.starts_with("plugin:") && !tables.appCommandsChecked && !listed) return {Route::AppHandler, {}, {}};
  if (command == kFetchChannelDataCommand) return {Route::Allowed, {}, {}};
  if (matchingGrants(tables.denied, command, windowLabel, webviewLabel).empty()) {
    auto allowing = matchingGrants(tables.allowed, command, windowLabel, webviewLabel);
    if (!allowing.empty()) return {Route::Allowed, std::move(allowing), {}};
  }
  // Reached both by a matching denial and by the lack of an allowing grant; the text does not tell
  // which.
  std::string refusal = "Command ";
  refusal.append(command).append(" not allowed by ACL");
  return {Route::Refused, {}, std::move(refusal)};
}

}  // namespace platform
