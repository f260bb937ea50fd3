// A panel along the top of the screen, as a desktop's top bar is: a dock window
// that reserves its height with _NET_WM_STRUT_PARTIAL, which the window manager
// takes out of the work area (_NET_WORKAREA). Usage: top_bar HEIGHT. Prints
// "ready WINDOW-ID" once mapped, and stays until it is ended.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const long height = argc == 2 ? std::strtol(argv[1], nullptr, 10) : 0;
  if (height <= 0) {
    std::fprintf(stderr, "usage: top_bar HEIGHT\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "top_bar: cannot open display\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  const long width = DisplayWidth(display, screen);
  const Window bar =
      XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                          static_cast<unsigned>(height), 0, BlackPixel(display, screen), BlackPixel(display, screen));
  Atom dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
  XChangeProperty(display, bar, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&dock), 1);
  // left, right, top, bottom; then the start and end of each: the top one spans the width.
  long strut[12] = {0, 0, height, 0, 0, 0, 0, 0, 0, width - 1, 0, 0};
  XChangeProperty(display, bar, XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(strut), 12);
  XChangeProperty(display, bar, XInternAtom(display, "_NET_WM_STRUT", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(strut), 4);
  XSelectInput(display, bar, StructureNotifyMask);
  // A window manager that is still starting can drop the request to map it: asked again until it is.
  bool mapped = false;
  for (;;) {
    if (!mapped) XMapWindow(display, bar);
    XFlush(display);
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    if (!XPending(display) && poll(&connection, 1, mapped ? -1 : 100) <= 0) continue;
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && !mapped) {
        mapped = true;
        std::printf("ready %lu\n", bar);
        std::fflush(stdout);
      }
    }
  }
}
