#include "platform/run_folder.h"

#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <glib.h>

#include "platform/run_end.h"
#include "platform/run_environment.h"

namespace platform {
namespace {

constexpr std::string_view kInstancePrefix = "webkit-";

bool exists(const std::string& path) {
  struct stat info;
  // lstat looks at the entry itself, so a symbolic link counts as existing even when its target is
  // gone.
  return ::lstat(path.c_str(), &info) == 0;
}

int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
  ::remove(path);
  return 0;  // on with the rest: what cannot go stays
}

void removeTree(const std::string& path) {
  // FTW_DEPTH visits a folder's contents before the folder, which remove can delete only when
  // empty. FTW_PHYS does not follow links, FTW_MOUNT stays on one file system, and 16 limits the
  // folders held open at once.
  if (exists(path)) ::nftw(path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
}

// Never destroyed: the run's end reads it from the exit handler.
RunLeftovers& leftovers() {
  static auto* run = new RunLeftovers();
  return *run;
}

void removeRunLeftovers() { removeLeftovers(leftovers()); }

}  // namespace

bool isEngineInstanceOf(std::string_view name, pid_t pid) {
  if (!name.starts_with(kInstancePrefix)) return false;
  name.remove_prefix(kInstancePrefix.size());
  // The dash is part of the comparison: for process 42, "webkit-42-7" leaves "7" and matches,
  // while "webkit-421-7" does not.
  const std::string ownPid = std::to_string(pid) + "-";
  if (!name.starts_with(ownPid)) return false;
  name.remove_prefix(ownPid.size());
  if (name.empty()) return false;
  for (char c : name)
    if (c < '0' || c > '9') return false;
  return true;
}

void removeLeftovers(const RunLeftovers& run) {
  if (!run.ownRuntime.empty()) removeTree(run.ownRuntime);
  if (run.userRuntime.empty()) return;
  const std::string flatpak = run.userRuntime + "/.flatpak";
  if (DIR* folder = ::opendir(flatpak.c_str())) {
    while (const dirent* entry = ::readdir(folder))
      if (isEngineInstanceOf(entry->d_name, run.pid)) removeTree(flatpak + "/" + entry->d_name);
    ::closedir(folder);
  }
  // Shared with every sandboxed program of the session: only when empty.
  if (!run.flatpakExisted) ::rmdir(flatpak.c_str());
  const std::string webkitgtk = run.userRuntime + "/webkitgtk";
  if (!run.inHome) {
    if (!run.webkitgtkExisted) ::rmdir(webkitgtk.c_str());
    return;
  }
  // In the home, what the session would share is one more thing that a run
  // leaves: the D-Bus proxies' sockets, which the proxies remove only after
  // the program has ended, and dconf's marker.
  if (!run.webkitgtkExisted) removeTree(webkitgtk);
  if (!run.dconfExisted) {
    ::unlink((run.userRuntime + "/dconf/user").c_str());
    ::rmdir((run.userRuntime + "/dconf").c_str());
  }
  if (!run.folderExisted) ::rmdir(run.userRuntime.c_str());
}

void prepareRunFolders() {
  static bool prepared = false;
  if (prepared) return;
  prepared = true;
  RunLeftovers& run = leftovers();
  run.pid = ::getpid();
  setForRun("MESA_SHADER_CACHE_DISABLE", "true");
  const auto inUserFolder = [&run](std::string folder) {
    run.userRuntime = std::move(folder);
    run.flatpakExisted = exists(run.userRuntime + "/.flatpak");
    run.webkitgtkExisted = exists(run.userRuntime + "/webkitgtk");
  };
  const char* runtime = g_getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) {
    inUserFolder(runtime);
  } else {
    std::string folder = std::string(g_get_tmp_dir()) + "/" + program_invocation_short_name + "-runtime-XXXXXX";
    if (::mkdtemp(folder.data())) {
      run.ownRuntime = folder;
      setForRun("XDG_RUNTIME_DIR", folder.c_str());
    } else {
      std::fprintf(stderr,
                   "the engine's runtime files go to the cache folder: no runtime folder could be made in %s (%s)\n",
                   g_get_tmp_dir(), std::strerror(errno));
      std::fflush(stderr);
      // GLib's runtime folder then (g_get_user_runtime_dir, which would make
      // it now): the cache folder, read as it is before the run.
      inUserFolder(g_get_user_cache_dir());
      run.inHome = true;
      run.dconfExisted = exists(run.userRuntime + "/dconf");
      run.folderExisted = exists(run.userRuntime);
    }
  }
  atRunEnd(removeRunLeftovers);
}

}  // namespace platform
