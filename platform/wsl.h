#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// The files the WSL test reads, so that a test can point it at a fake /proc.
struct WslProbe {
  std::string procRoot = "/proc";
  std::string dockerEnvPath = "/.dockerenv";
};

/// True under the Windows Subsystem for Linux and not inside a Docker container.
/// WSL: <proc>/sys/kernel/osrelease contains "microsoft", letter case ignored;
/// only when that file cannot be read is <proc>/version asked the same. Docker:
/// `dockerEnvPath` exists, or <proc>/self/cgroup contains "docker". A file that
/// cannot be read counts as not containing the word.
bool detectWsl(const WslProbe& probe);

/// detectWsl on the real files, read once per process on first use and kept.
/// Safe to call from several threads.
bool isWsl();

/// The form of `text` handed to wslview: a text beginning with "/" becomes the
/// same path relative to `cwd` (".." for each directory of `cwd` past the
/// shared part, "." when both are the same directory); any other text, or any
/// text when `cwd` is nothing or not absolute, is returned as it is. The
/// rewrite is lexical (no symbolic link is followed); empty and "." components
/// are dropped, so a trailing "/" is not kept.
std::string wslForm(std::string_view text, const std::optional<std::string>& cwd);

}  // namespace platform
