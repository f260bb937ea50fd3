// Watches a program's window come to the screen, for the start-up benchmark
// (bench/startup.mjs): the first moment its window (a viewable window of at
// least 200 × 200 whose _NET_WM_PID is PID) is found, asking the X server
// every millisecond or so; then, reading the window's pixels as fast as the
// server gives them, the first capture that shows the counter's page (a row of
// the page's header bar from edge to edge) and the last capture that changed
// before the pixels stood still for QUIET-MS. Prints one line, "mapped MAPPED
// page SHOWN settled SETTLED captures N", times in epoch milliseconds (a
// capture's at its start); -1 for what was not seen by the end.
//   window_frames PID QUIET-MS TIMEOUT-MS

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr unsigned long kHeader = (72ul << 16) | (60ul << 8) | 50ul;  // #483c32

long long nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// A window that goes away or is not yet viewable fails the capture: counted as none.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

constexpr int kLeast = 200;

long pidOf(Display* display, Window window, Atom property) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success &&
      data && count == 1 && format == 32)
    pid = *reinterpret_cast<long*>(data);
  if (data) XFree(data);
  return pid;
}

// The program's window under `parent`, two levels down at most (a window
// manager's frame, then the client), or 0.
Window findWindow(Display* display, Window parent, long pid, Atom property, int depth) {
  Window root, up, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && !found; i++) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
    if (attributes.width >= kLeast && attributes.height >= kLeast && pidOf(display, children[i], property) == pid)
      found = children[i];
    else if (depth > 0)
      found = findWindow(display, children[i], pid, property, depth - 1);
  }
  if (children) XFree(children);
  return found;
}

bool showsHeader(XImage* image) {
  for (int y = 0; y < image->height; y++) {
    int x = 0;
    while (x < image->width && (XGetPixel(image, x, y) & 0xffffff) == kHeader) x++;
    if (x == image->width) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: window_frames PID QUIET-MS TIMEOUT-MS\n");
    return 2;
  }
  const long pid = std::atol(argv[1]);
  const long long quiet = std::atoll(argv[2]);
  const long long end = nowMs() + std::atoll(argv[3]);
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "window_frames: cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(ignoreErrors);
  const Atom property = XInternAtom(display, "_NET_WM_PID", False);
  Window window = 0;
  long long mapped = -1;
  while (!window && nowMs() < end) {
    window = findWindow(display, DefaultRootWindow(display), pid, property, 2);
    if (window) {
      mapped = nowMs();
    } else {
      usleep(1000);
    }
  }
  long long shown = -1, changed = -1;
  long captures = 0;
  std::vector<char> last;
  for (long long began = nowMs(); began < end; began = nowMs()) {
    XWindowAttributes attributes;
    XImage* image = nullptr;
    if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable)
      image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) continue;
    captures++;
    if (shown < 0 && showsHeader(image)) shown = began;
    const std::size_t size = static_cast<std::size_t>(image->bytes_per_line) * image->height;
    if (last.size() != size || std::memcmp(last.data(), image->data, size) != 0) {
      last.assign(image->data, image->data + size);
      changed = began;
    }
    XDestroyImage(image);
    if (shown >= 0 && began - changed >= quiet) break;
  }
  std::printf("mapped %lld page %lld settled %lld captures %ld\n", mapped, shown, changed, captures);
  XCloseDisplay(display);
  return 0;
}
