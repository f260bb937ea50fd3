// The servers of a desktop that a test file starts for itself: an X server
// (Xvfb), a D-Bus session bus, a window manager (openbox), an XSETTINGS
// manager (xsettingsd) and a Wayland compositor (weston). Each resolves once it
// serves, within SERVER_START_MS, and ends with `stop()`.

import {spawn} from "node:child_process";
import {existsSync, mkdtempSync, rmSync, writeFileSync} from "node:fs";
import {tmpdir} from "node:os";
import {join} from "node:path";

import {SERVER_START_MS} from "./limits.mjs";
import {run} from "./run_tool.mjs";
import {giveTo} from "./user.mjs";
import {waitFor} from "./wait.mjs";

/// `env` without the variables it sets to null: the harness's one way of
/// leaving a variable out of a process's environment.
export const withoutUnset = (env) => Object.fromEntries(Object.entries(env).filter(([, value]) => value !== null));

/// One Xvfb server for a test file, on a display number the server picks
/// itself, so that test files and benchmarks running side by side never meet.
/// It never resets when its last client leaves, so that a program started
/// just after another has ended finds it open.
/// `screen` is the screen's size, e.g. "800x700".
export async function startDisplay({screen = "1280x1024"} = {}) {
  const server = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", `${screen}x24`, "-nolisten", "tcp", "-noreset"], {
    stdio: ["ignore", "ignore", "ignore", "pipe"],
  });
  const number = await new Promise((resolve, reject) => {
    let text = "";
    server.stdio[3].on("data", (chunk) => {
      text += chunk;
      if (text.includes("\n")) resolve(text.trim());
    });
    server.once("exit", (code) => reject(new Error(`Xvfb exited with ${code}`)));
    setTimeout(() => reject(new Error(`Xvfb gave no display within ${SERVER_START_MS / 1000} s`)), SERVER_START_MS)
        .unref();
  });
  const display = `:${number}`;
  return {
    display,
    async stop() {
      server.kill("SIGTERM");
      await new Promise((resolve) => (server.exitCode !== null ? resolve() : server.once("exit", resolve)));
    },
  };
}

// A session bus that starts no service on demand.
const PLAIN_BUS = `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`;

/// A D-Bus session bus of our own: a program launched with `env` set to
/// { NO_AT_BRIDGE: "0", DBUS_SESSION_BUS_ADDRESS: address } publishes its
/// accessibility tree there, where accessibility.mjs's accessibleTree reads it. The services the
/// bus starts on demand (the accessibility bus among them) inherit `env`, but
/// for the X display and the runtime folder.
/// With `services` false it starts none: no accessibility bus, whose launcher
/// would leave its address on the X display's root window once it ends.
/// Given `user` (user.mjs), the bus is that user's, as a session's bus is its
/// user's: the bus lets no other user in.
export async function startSessionBus({env = process.env, services = true, user = null} = {}) {
  const folder = mkdtempSync(join(tmpdir(), "zevrin-bus-"));
  const config = services ? ["--session"] : ["--config-file", join(folder, "bus.conf")];
  if (!services) writeFileSync(join(folder, "bus.conf"), PLAIN_BUS);
  giveTo(user, folder);
  // The accessibility bus's launcher puts its address on the root window of
  // its DISPLAY, where a program on that display looks before it asks the
  // session bus: a display inherited from the caller (one since gone, whose
  // number the X server of a test beside this one may get next) would hand
  // that test's program this bus. Without one, a program finds it through
  // this session bus alone. The launcher makes its socket in the runtime
  // folder: one of its own, or sessions side by side would take each other's
  // socket, or the socket of the caller's own desktop.
  const daemonEnv = {...env, XDG_RUNTIME_DIR: folder};
  delete daemonEnv.DISPLAY;
  const daemon = spawn("dbus-daemon", [...config, "--nofork", "--print-address=1"], {
    env: daemonEnv,
    stdio: ["ignore", "pipe", "ignore"],
    ...(user?.switches ? {uid: user.uid, gid: user.gid} : {}),
  });
  const ended = new Promise((resolve) => daemon.once("exit", resolve));
  ended.then(() => rmSync(folder, {recursive: true, force: true}));
  let printed = "";
  const address = await new Promise((resolve, reject) => {
    daemon.once("exit", () => reject(new Error("dbus-daemon ended")));
    setTimeout(
        () => reject(new Error(`dbus-daemon gave no address within ${SERVER_START_MS / 1000} s`)), SERVER_START_MS)
        .unref();
    daemon.stdout.on("data", (chunk) => {
      printed += chunk;
      if (printed.includes("\n")) resolve(printed.trim());
    });
  });
  return {
    address,
    /// Ends the bus; resolves once it has ended.
    stop() {
      if (daemon.exitCode === null && daemon.signalCode === null) daemon.kill("SIGTERM");
      return ended;
    },
  };
}

/// A window manager (openbox) on `display`, for what a desktop does to windows:
/// frames, the active window, minimizing and restoring.
/// Its log goes to a cache folder of its own, not to the caller's HOME.
export async function startWindowManager(display) {
  const cache = mkdtempSync(join(tmpdir(), "zevrin-openbox-"));
  const env = {...process.env, DISPLAY: display, XDG_CACHE_HOME: cache};
  const manager = spawn("openbox", ["--sm-disable"], {env, stdio: "ignore"});
  const ended = new Promise((resolve) => manager.once("exit", resolve));
  ended.then(() => rmSync(cache, {recursive: true, force: true}));
  await waitFor(
      async () => {
        if (manager.exitCode !== null) throw new Error("openbox ended at start-up");
        return (await run("xprop", ["-root", "_NET_SUPPORTING_WM_CHECK"], {env})).stdout.includes("window id");
      },
      {what: "the window manager", timeout: SERVER_START_MS},
  );
  return {
    /// The root window's _NET_ACTIVE_WINDOW, as a decimal window id like xdotool's ("0" for none).
    async activeWindow() {
      const {stdout} = await run("xprop", ["-root", "-notype", "_NET_ACTIVE_WINDOW"], {env});
      const match = /window id # (0x[0-9a-f]+)/.exec(stdout);
      return match ? String(parseInt(match[1], 16)) : "0";
    },
    async stop() {
      if (manager.exitCode === null) manager.kill("SIGTERM");
      await ended;
    },
  };
}

/// An XSETTINGS manager (xsettingsd) on `display` that sets the desktop's text
/// scale as a desktop session's settings daemon does: Xft/DPI, 96 dpi times
/// the scale, in 1/1024 dpi; given `theme`, GTK's theme (Net/ThemeName, as
/// GNOME's High Contrast switch sets "HighContrast"); given `doubleClick`
/// ({time, distance}: milliseconds and pixels), how far apart two presses of a
/// button may be to make a double click (Net/DoubleClickTime and
/// Net/DoubleClickDistance); with `cursorBlink` false, a caret that stands still
/// (Net/CursorBlink 0). `setScale` and `setTheme` rewrite its file and have it
/// read again.
export async function startXSettings(display, scale = 1, {theme = null, doubleClick = null, cursorBlink = true} = {}) {
  const folder = mkdtempSync(join(tmpdir(), "zevrin-xsettings-"));
  const file = join(folder, "xsettingsd.conf");
  const settings = {scale, theme};
  const write = () => writeFileSync(
      file,
      `Xft/DPI ${Math.round(96 * 1024 * settings.scale)}\n` +
          (settings.theme ? `Net/ThemeName "${settings.theme}"\n` : "") +
          (doubleClick ? `Net/DoubleClickTime ${doubleClick.time}\nNet/DoubleClickDistance ${doubleClick.distance}\n` :
                         "") +
          (cursorBlink ? "" : "Net/CursorBlink 0\n"));
  write();
  const env = {...process.env, DISPLAY: display};
  const daemon = spawn("xsettingsd", ["-c", file], {env, stdio: ["ignore", "ignore", "pipe"]});
  const ended = new Promise((resolve) => daemon.once("exit", resolve));
  let said = "";
  daemon.stderr.on("data", (chunk) => (said += chunk));
  // It serves once it owns the screen's settings selection, and says so.
  await waitFor(
      () => {
        if (daemon.exitCode !== null) throw new Error(`xsettingsd ended at start-up: ${said}`);
        return said.includes("Took ownership of selection");
      },
      {what: "the XSETTINGS manager", timeout: SERVER_START_MS},
  );
  return {
    setScale(value) {
      settings.scale = value;
      write();
      daemon.kill("SIGHUP");
    },
    setTheme(name) {
      settings.theme = name;
      write();
      daemon.kill("SIGHUP");
    },
    async stop() {
      if (daemon.exitCode === null) daemon.kill("SIGTERM");
      await ended;
      rmSync(folder, {recursive: true, force: true});
    },
  };
}

/// A headless Wayland compositor (weston) for a test file, with a runtime
/// folder and socket of its own. `env` is what a program needs to run there
/// and nowhere else: the Wayland backend, the socket, and no X display.
export async function startCompositor() {
  const runtime = mkdtempSync(join(tmpdir(), "zevrin-wayland-"));  // mode 0700, as Wayland requires
  const socket = "wayland-zevrin";
  const server = spawn(
      "weston",
      ["--backend=headless-backend.so", `--socket=${socket}`, "--no-config", "--idle-time=0"],
      {
        env: withoutUnset({...process.env, XDG_RUNTIME_DIR: runtime, WAYLAND_DISPLAY: null, DISPLAY: null}),
        stdio: "ignore"
      },
  );
  const ended = new Promise((resolve) => server.once("exit", resolve));
  // The socket is listening once it exists; clients that connect before the
  // compositor's loop runs wait in its queue.
  await waitFor(
      () => {
        if (server.exitCode !== null || server.signalCode !== null) throw new Error("weston ended at start-up");
        return existsSync(join(runtime, socket));
      },
      {what: "the Wayland socket", timeout: SERVER_START_MS},
  );
  return {
    env: {XDG_RUNTIME_DIR: runtime, WAYLAND_DISPLAY: socket, GDK_BACKEND: "wayland", DISPLAY: null},
    async stop() {
      if (server.exitCode === null && server.signalCode === null) server.kill("SIGTERM");
      await ended;
      rmSync(runtime, {recursive: true, force: true});
    },
  };
}
