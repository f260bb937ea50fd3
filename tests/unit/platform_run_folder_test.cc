/*
 * Checks which files and folders of a web engine run are removed afterwards and which must stay.
 * Name matching is tested on plain strings, while the removal tests work on real files in a
 * temporary folder. Each of those builds a Folder from a list of paths, calls removeLeftovers on
 * it with process id 7, and compares what is left on disk with the expected set. Since Folder
 * deletes its root in its destructor, the objects must outlive the checks that read them.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/run_folder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// The process id has to match as a whole: for 4242, both "webkit-424242-1" and "webkit-14242-1"
// are refused, though each contains those digits. What follows the second dash must be digits up
// to the end, so "webkit-4242-1x" is refused too.
TEST(RunFolder, TheEngineInstancesOfOneProcessAreTold) {
  struct Case {
    const char* name;
    bool ours;
  };
  const Case cases[] = {
      {"webkit-4242-1", true},
      {"webkit-4242-15", true},
      {"webkit-4242-", false},
      {"webkit-42-1", false},
      {"webkit-424242-1", false},
      {"webkit-14242-1", false},
      {"webkit-4242-1x", false},
      {"webkit-4242-1-2", false},
      {"webkit-4242", false},
      {"webkit--4242-1", false},
      {"WEBKIT-4242-1", false},
      {"org.example.App-4242-1", false},
      {"4242", false},
      {".", false},
      {"..", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.ours, isEngineInstanceOf(c.name, 4242)) << c.name;
}

/// A runtime folder for one case, with the given files (folders made on the way).
struct Folder {
  fs::path root;
  explicit Folder(const std::vector<std::string>& files) {
    std::string name = (fs::temp_directory_path() / "run-folder-test-XXXXXX").string();
    // mkdtemp writes the generated name over the X's in place, so it needs a mutable buffer rather
    // than a literal.
    root = ::mkdtemp(name.data());
    for (const std::string& file : files) {
      // A trailing slash asks for a folder with no file in it, which a file's path alone could not
      // express.
      if (file.ends_with("/")) {
        fs::create_directories(root / file);
        continue;
      }
      fs::create_directories((root / file).parent_path());
      std::ofstream(root / file) << "{}";
    }
  }
  // remove_all does not treat a missing path as an error, so a test may have removed the root
  // already.
  ~Folder() { fs::remove_all(root); }
  // Paths are relative to the root and folders end in "/", so a file "dconf/user" gives both
  // "dconf/" and "dconf/user". The set makes the order of iteration irrelevant.
  std::set<std::string> left() const {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(root))
      names.insert(fs::relative(entry.path(), root).string() + (entry.is_directory() ? "/" : ""));
    return names;
  }
};

TEST(RunFolder, OnlyWhatTheEngineMadeForTheRunIsRemovedFromTheUsersRuntimeFolder) {
  struct Case {
    const char* what;
    std::vector<std::string> before;
    // With a flag false the folder goes only if nothing foreign remains in it: "webkit-77-1" keeps
    // .flatpak in place. With it true, even an emptied folder stays.
    bool flatpakExisted, webkitgtkExisted;
    std::set<std::string> after;
  };
  const Case cases[] = {
      {"a fresh folder: nothing left",
       {".flatpak/webkit-7-4/bwrapinfo.json", ".flatpak/webkit-7-15/bwrapinfo.json", "webkitgtk/"},
       false,
       false,
       {}},
      {"a session's folder: its own .flatpak and webkitgtk stay",
       {".flatpak/webkit-7-4/bwrapinfo.json", ".flatpak/", "webkitgtk/", "bus", "dconf/user"},
       true,
       true,
       {".flatpak/", "webkitgtk/", "bus", "dconf/", "dconf/user"}},
      {"another process's instances and a flatpak app's stay, and so does their folder",
       {".flatpak/webkit-7-4/bwrapinfo.json", ".flatpak/webkit-77-1/bwrapinfo.json", ".flatpak/org.x.App/info",
        "webkitgtk/bus-proxy-ABC123"},
       false,
       false,
       {".flatpak/", ".flatpak/webkit-77-1/", ".flatpak/webkit-77-1/bwrapinfo.json", ".flatpak/org.x.App/",
        ".flatpak/org.x.App/info", "webkitgtk/", "webkitgtk/bus-proxy-ABC123"}},
      {"nothing made: nothing to do", {"bus"}, false, false, {"bus"}},
  };
  for (const auto& c : cases) {
    Folder folder(c.before);
    removeLeftovers({"", folder.root.string(), 7, c.flatpakExisted, c.webkitgtkExisted});
    EXPECT_EQ(c.after, folder.left()) << c.what;
  }
}

TEST(RunFolder, TheHomesCacheFolderStandingInForARuntimeFolderIsLeftAsItWas) {
  struct Case {
    const char* what;
    std::vector<std::string> before;
    bool flatpakExisted, webkitgtkExisted, dconfExisted, folderExisted;
    std::set<std::string> after;  // what the folder holds, if it is left
    bool folderLeft;
  };
  const std::vector<std::string> made = {".flatpak/webkit-7-4/bwrapinfo.json", "dconf/user",
                                         "webkitgtk/bus-proxy-ABC123"};
  auto with = [&made](std::vector<std::string> others) {
    others.insert(others.end(), made.begin(), made.end());
    return others;
  };
  const Case cases[] = {
      {"made by the run: gone whole, the proxies' sockets too", made, false, false, false, false, {}, false},
      {"the user's cache: its files stay, the run's dconf goes",
       with({"fontconfig/cache"}),
       false,
       false,
       false,
       true,
       {"fontconfig/", "fontconfig/cache"},
       true},
      {"dconf was there: its marker stays",
       with({"fontconfig/cache"}),
       false,
       false,
       true,
       true,
       {"fontconfig/", "fontconfig/cache", "dconf/", "dconf/user"},
       true},
  };
  for (const auto& c : cases) {
    Folder folder(c.before);
    RunLeftovers run{"", folder.root.string(), 7, c.flatpakExisted, c.webkitgtkExisted};
    // This makes the bus proxy's socket go as well, which the previous test expects to stay.
    run.inHome = true;
    run.dconfExisted = c.dconfExisted;
    run.folderExisted = c.folderExisted;
    removeLeftovers(run);
    EXPECT_EQ(c.folderLeft, fs::exists(folder.root)) << c.what;
    // Iterating over a missing root would throw, so the contents are compared only where the
    // folder should remain.
    if (c.folderLeft) {
      EXPECT_EQ(c.after, folder.left()) << c.what;
    }
  }
}

TEST(RunFolder, TheRunsOwnRuntimeFolderGoesWholeWithoutFollowingLinks) {
  Folder outside({"keep/file"});
  Folder own({".flatpak/webkit-7-4/bwrapinfo.json", "dconf/user", "webkitgtk/"});
  // The link leads out of the folder being removed, so a removal that followed it would delete
  // "keep/file".
  fs::create_directory_symlink(outside.root / "keep", own.root / "link");
  removeLeftovers({own.root.string(), "", 7, true, true});
  EXPECT_FALSE(fs::exists(own.root));
  EXPECT_EQ(std::set<std::string>({"keep/", "keep/file"}), outside.left());
  // Gone already: no error, nothing done.
  removeLeftovers({own.root.string(), "", 7, true, true});
}

}  // namespace
}  // namespace platform
