#include "platform/gl_left_out.h"

#include <EGL/egl.h>
#include <glib.h>

#include <optional>
#include <string>

#include "platform/run_environment.h"

namespace platform {
namespace {

constexpr char kDriverList[] = "__EGL_VENDOR_LIBRARY_FILENAMES";

}  // namespace

void leaveGlDriversOut() {
  static bool done = false;
  if (done) return;
  done = true;
  const char* user = g_getenv(kDriverList);
  const std::optional<std::string> kept = user ? std::optional<std::string>(user) : std::nullopt;
  g_setenv(kDriverList, "", TRUE);
  // The client extensions are the drivers' own: asking for them loads the list.
  eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (kept) {
    g_setenv(kDriverList, kept->c_str(), TRUE);
  } else {
    g_unsetenv(kDriverList);
  }
  // GDK's GL, read as GTK starts: on an X display where no GTK 3 program has yet
  // left its choice of visuals on the root window, GDK would ask GLX for them,
  // which loads Mesa's driver and LLVM into this process all the same.
  setForRun("GDK_GL", "disable");
  // The web process's display draws nothing either: Mesa's plainest software
  // rasterizer, not llvmpipe, which starts LLVM's compiler and a thread a core.
  setForRun("GALLIUM_DRIVER", "softpipe");
}

}  // namespace platform
