/*
 * Builds the ordered list of launcher commands for a text and tries them until one starts.
 * Starting is left to the callback passed in, so the choice and order of launchers stay separate
 * from process creation.
 */
#include "platform/launcher.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/wsl.h"

namespace platform {
namespace {

/// The working directory, or nothing when getcwd(2) fails (it may have been
/// removed): the WSL form then leaves paths as they are.
std::optional<std::string> currentDirectory() {
  std::string buffer(256, '\0');
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size())) {
      buffer.resize(std::strlen(buffer.c_str()));
      return buffer;
    }
    // ERANGE means the path did not fit, so the buffer doubles from 256 to 512 and so on; other
    // errors end the search.
    if (errno != ERANGE) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

std::vector<Candidate> launcherCandidates(std::string_view text, bool wsl, const std::optional<std::string>& cwd) {
  std::vector<Candidate> candidates;
  if (text.starts_with('-')) return candidates;
  std::string plain(text);
  // Only this candidate gets the converted text; the later ones get it unchanged.
  if (wsl) candidates.push_back({"wslview", {wslForm(text, cwd)}});
  candidates.push_back({"xdg-open", {plain}});
  candidates.push_back({"gio", {"open", plain}});
  candidates.push_back({"gnome-open", {plain}});
  candidates.push_back({"kde-open", {plain}});
  return candidates;
}

std::string launcherSearchPath(const char* path) { return path && *path ? path : "/usr/local/bin:/usr/bin:/bin"; }

std::optional<std::string> startFirst(const std::vector<Candidate>& candidates, const LauncherStart& start) {
  // Stands as the answer only when the list is empty, since each attempt overwrites it.
  std::optional<std::string> lastError = "no launcher to try";
  for (const Candidate& candidate : candidates) {
    lastError = start(candidate);
    if (!lastError) return std::nullopt;
  }
  return lastError;
}

std::optional<std::string> openWithLauncherChain(std::string_view text, const LauncherStart& start) {
  return startFirst(launcherCandidates(text, isWsl(), currentDirectory()), start);
}

}  // namespace platform
