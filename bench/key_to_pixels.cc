// Keystroke to pixels: real key presses (XTest) into the focused window, each
// timed from the press to the first damage the X server reports on WINDOW
// (XDamage), which is when the window's new pixels exist.
//
//   key_to_pixels WINDOW-ID PRESSES KEY...
//
// Presses the KEYs (X keysym names) in turn, PRESSES times in all, each once
// the window has had no damage for a while (nothing else draws: the caret is
// kept still by the caller), and prints each press's time in microseconds, one
// a line. A press that brings no damage within a second fails the run.

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// How long the window must stand still before a press, and how long a press
// may take to draw.
constexpr int kQuietMs = 100;
constexpr int kDrawLimitMs = 1000;

/// Waits up to `ms` for a damage event on the display; true when one came.
bool damageWithin(Display* display, int damageEvent, int ms) {
  const auto until = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == damageEvent + XDamageNotify) return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return false;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, static_cast<int>(left));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: key_to_pixels WINDOW-ID PRESSES KEY...\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "key_to_pixels: cannot open display\n");
    return 1;
  }
  int damageEvent = 0, damageError = 0, xtestEvent = 0, xtestError = 0, major = 0, minor = 0;
  if (!XDamageQueryExtension(display, &damageEvent, &damageError) ||
      !XTestQueryExtension(display, &xtestEvent, &xtestError, &major, &minor)) {
    std::fprintf(stderr, "key_to_pixels: the X server lacks DAMAGE or XTEST\n");
    return 1;
  }
  const Window window = std::strtoul(argv[1], nullptr, 0);
  const int presses = std::atoi(argv[2]);
  std::vector<KeyCode> keys;
  for (int i = 3; i < argc; ++i) {
    const KeySym symbol = XStringToKeysym(argv[i]);
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
    if (code == 0) {
      std::fprintf(stderr, "key_to_pixels: no key for %s\n", argv[i]);
      return 1;
    }
    keys.push_back(code);
  }
  // Every rectangle reported, so that each drawing is an event of its own.
  const Damage damage = XDamageCreate(display, window, XDamageReportRawRectangles);
  XSync(display, False);
  for (int press = 0; press < presses; ++press) {
    while (damageWithin(display, damageEvent, kQuietMs)) {
    }
    const KeyCode key = keys[press % keys.size()];
    const auto start = Clock::now();
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    XFlush(display);
    if (!damageWithin(display, damageEvent, kDrawLimitMs)) {
      std::fprintf(stderr, "key_to_pixels: press %d drew nothing within %d ms\n", press + 1, kDrawLimitMs);
      return 1;
    }
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
    std::printf("%lld\n", static_cast<long long>(took));
  }
  XDamageDestroy(display, damage);
  XCloseDisplay(display);
  return 0;
}
