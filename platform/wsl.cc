/*
 * Detects WSL outside a Docker container from kernel and cgroup text, and rewrites absolute paths
 * relative to a working directory. Detection reads the paths its probe names, and the default
 * probe's answer is kept for the process. The rewriting works on text alone, without consulting
 * the detection or the file system.
 */
#include "platform/wsl.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/ascii.h"

namespace platform {
namespace {

/// The whole file, or nothing if any call fails; /proc files report size 0, so
/// it reads to end of file.
std::optional<std::string> readWholeFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[4096];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return text;
}

// Only `text` is lowered, so `lowerWord` must already be in lower case to match.
bool containsIgnoringCase(std::string_view text, std::string_view lowerWord) {
  auto found = std::search(text.begin(), text.end(), lowerWord.begin(), lowerWord.end(),
                           [](char a, char b) { return asciiLower(a) == b; });
  return found != text.end();
}

// Empty and "." parts are dropped: "/a//./b/" gives "a", "b". The views point into `path`, which
// must outlive them.
std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t at = 0;
  while (at <= path.size()) {
    std::size_t end = std::min(path.find('/', at), path.size());
    std::string_view part = path.substr(at, end - at);
    if (!part.empty() && part != ".") parts.push_back(part);
    at = end + 1;
  }
  return parts;
}

}  // namespace

bool detectWsl(const WslProbe& probe) {
  auto kernel = readWholeFile(probe.procRoot + "/sys/kernel/osrelease");
  // Read only when osrelease cannot be, not when it lacks the word.
  if (!kernel) kernel = readWholeFile(probe.procRoot + "/version");
  if (!kernel || !containsIgnoringCase(*kernel, "microsoft")) return false;
  // A container shares its host's kernel, so the kernel text alone cannot rule one out.
  if (::access(probe.dockerEnvPath.c_str(), F_OK) == 0) return false;
  auto cgroup = readWholeFile(probe.procRoot + "/self/cgroup");
  return !(cgroup && cgroup->find("docker") != std::string::npos);
}

bool isWsl() {
  static const bool answer = detectWsl(WslProbe{});
  return answer;
}

std::string wslForm(std::string_view text, const std::optional<std::string>& cwd) {
  if (!text.starts_with('/') || !cwd || !cwd->starts_with('/')) return std::string(text);
  auto target = components(text);
  auto base = components(*cwd);
  std::size_t shared = 0;
  while (shared < target.size() && shared < base.size() && target[shared] == base[shared]) ++shared;
  std::string relative;
  // One step up for each part of `cwd` past the shared ones: "/a/b/x" seen from "/a/c/d" shares
  // "a" and becomes "../../b/x".
  for (std::size_t i = shared; i < base.size(); ++i) relative += relative.empty() ? ".." : "/..";
  for (std::size_t i = shared; i < target.size(); ++i) {
    if (!relative.empty()) relative += '/';
    relative.append(target[i]);
  }
  // Nothing is left when both paths have the same parts.
  return relative.empty() ? "." : relative;
}

}  // namespace platform
