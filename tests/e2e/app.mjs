// Runs of the real zevrin executable in an X server: launch() starts one with
// an inspector server, a session bus and a HOME of its own; a RunningApp is
// the test's handle on it: its page (page_client.mjs), its window and real input
// into it (x11.mjs), and its end.

import assert from "node:assert/strict";
import {spawn} from "node:child_process";
import {randomUUID} from "node:crypto";
import {mkdtempSync, readFileSync} from "node:fs";
import {createServer} from "node:net";
import {tmpdir} from "node:os";
import {join} from "node:path";

import {startSessionBus, withoutUnset} from "./desktop_servers.mjs";
import {CONNECT_MS, EXIT_MS} from "./limits.mjs";
import {PageInspector} from "./page_client.mjs";
import {executable} from "./paths.mjs";
import {filesUnder, LAUNCH, requireHomeChecksAtEnd, watchHome} from "./runs.mjs";
import {giveTo, userForRun} from "./user.mjs";
import {waitFor, within} from "./wait.mjs";
import {askToClose, clickAt, focusWindow, geometryOf, movePointer, pointerAt, pressKeys, typeText, visibleWindowsOf, xdotool} from "./x11.mjs";

/// The caller's XDG base folders, which are not an ordinary user's: a run as
/// that user leaves them out, as a login of its own would not have them.
const XDG_BASE_FOLDERS_UNSET =
    Object.fromEntries(["XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"].map(
        (name) => [name, null]));


/// Two warnings that the sandboxed web process writes in a test's run, and in
/// no run without the test's set-up: its inspector cannot reach the inspector
/// server, which listens in the program's network namespace (the tests' own
/// WEBKIT_INSPECTOR_HTTP_SERVER), and the accessibility bus, which the tests'
/// session bus does not start, refuses it. GLib puts an empty line before each.
/// Known by what they say: the label before them names the process as the
/// engine's version calls it ("WebKitWebProcess:N", or "process:N" in the sandbox
/// of newer ones).
const TEST_SETUP_WARNINGS =
    /\n?\*\* \([\w.-]+:\d+\): WARNING \*\*: [\d:.]+: (?:RemoteInspector failed to connect to inspector server at: 127\.0\.0\.1:\d+: Could not connect to 127\.0\.0\.1: Connection refused|Can't connect to a11y bus: Could not connect: (?:Connection refused|No such file or directory))\n/g;

/// A warning of the engine's D-Bus proxy (xdg-dbus-proxy, in the web process's
/// sandbox), not of Zevrin: a connection that a sandboxed process opens as the
/// run ends is cut before the proxy has passed its credentials on to the bus.
/// Seen about once in eight whole runs, in runs ended by Ctrl+Q or Quit.
const ENGINE_TEARDOWN_WARNING =
    /\n?\*\* \(process:\d+\): WARNING \*\*: [\d:.]+: Error writing credentials to socket: (?:Error sending message: Broken pipe|Socket is already closed)\n/g;

// The ports that the kernel gives out to connections of their own (an
// inspector client's, a test's): an inspector server's port must lie below
// them, or a connection made between the port's choice and the program's bind
// can take it ("Address already in use").
const ephemeralPortsFrom = Number(readFileSync("/proc/sys/net/ipv4/ip_local_port_range", "utf8").split(/\s+/)[0]);

// How many random ports claimPort tries: among some 20,000, each taken at the
// odds of the machine's busiest moment, that many are never all taken.
const PORT_ATTEMPTS = 1000;

/// Listens on `port` of `host`; resolves with the server, or null when the
/// address is taken.
const listening = (port, host = "127.0.0.1") => new Promise((resolve) => {
  const server = createServer();
  server.once("error", () => resolve(null));
  server.listen(port, host, () => resolve(server));
});

/// A free port for an inspector server, picked at random below the kernel's
/// own ports, and claimed for the run: two test files side by side once picked
/// the same port within the same second, both saw it free, and one program
/// could not bind it ("Address already in use") while the other file's client
/// talked to the wrong program. The claim is the same port on another loopback
/// address, which every test process asks for first and the kernel lets go with
/// the process; `release()` lets it go once the run has ended. (Node.js 18
/// cannot bind an abstract socket: it binds every such name as one.)
async function claimPort() {
  const low = 10000;
  const high = Math.max(low + 1000, ephemeralPortsFrom);
  for (let attempt = 0; attempt < PORT_ATTEMPTS; attempt++) {
    const port = low + Math.floor(Math.random() * (high - low));
    const claim = await listening(port, "127.0.0.2");
    if (claim === null) continue;
    claim.unref();
    const check = await listening(port);
    if (check !== null) {
      await new Promise((resolve) => check.close(resolve));
      return {port, release: () => claim.listening && claim.close()};
    }
    claim.close();
  }
  throw new Error(`no free port for an inspector server in ${PORT_ATTEMPTS} tries between ${low} and ${high}`);
}

/// Launches the program (zevrin unless `program` names another); resolves once its page answers through the inspector.
/// With `connect` false the inspector is served but not asked until the test calls `connect()`.
/// A variable that `env` sets to null is left out of the program's environment.
/// `started`, if given, is called with the RunningApp as soon as the process exists.
/// With `input` true its standard input is a pipe (`app.child.stdin`), else /dev/null.
/// Unless `env` names DBUS_SESSION_BUS_ADDRESS, each run gets a session bus of its
/// own, ended with it: two programs running side by side are two sessions, each
/// with its own instance; a test of one session passes one bus to both. That bus
/// starts no services, the accessibility bus among them, so no run finds another's.
/// Unless `env` names HOME, each run gets a HOME of its own, a fresh empty folder;
/// either way, once the run has ended (`exit` waits for it), HOME must hold what it held
/// as the run began. Unless `env` names TMPDIR, each run also gets a temporary folder
/// of its own: without XDG_RUNTIME_DIR the program makes its runtime folder there and
/// removes it as it ends, which a run that a test kills cannot do. Both go once every
/// process of the run has ended.
/// With `asUser` the program runs as an ordinary user (user.mjs), as users run it:
/// HOME, TMPDIR and the runtime folder are that user's own (those that `env`
/// names are given to it), and the session bus is the user's; unless `env`
/// names XDG_RUNTIME_DIR, the run gets a runtime folder of its own, and the
/// caller's XDG base folders are left out. A `program` that must first do as
/// root what the user may not (`dropsToUser`) is started as the caller, and
/// runs the program through asUserCommand(app.user) itself. `app.user` is the
/// user, or null where the run is the caller's own.
export async function launch(display, {
  env = {},
  args = [],
  inspect = true,
  connect = inspect,
  program = executable,
  cwd,
  started,
  input = false,
  asUser = false,
  dropsToUser = false,
} = {}) {
  requireHomeChecksAtEnd();
  const user = asUser ? userForRun() : null;
  const {port, release} = await claimPort();
  const bus = "DBUS_SESSION_BUS_ADDRESS" in env ? null : await startSessionBus({services: false, user});
  const ownFolder = (name, wanted) => (wanted ? mkdtempSync(join(tmpdir(), `zevrin-${name}-`)) : null);
  const ownHome = ownFolder("home", !("HOME" in env));
  const ownTemporary = ownFolder("tmp", !("TMPDIR" in env));
  const ownRuntime = ownFolder("runtime", user && !("XDG_RUNTIME_DIR" in env));
  const launchId = randomUUID();
  const environment = withoutUnset({
    ...process.env,
    ...(user ? {USER: user.name, LOGNAME: user.name, ...XDG_BASE_FOLDERS_UNSET} : {}),
    ...(ownHome ? {HOME: ownHome} : {}),
    ...(ownTemporary ? {TMPDIR: ownTemporary} : {}),
    ...(ownRuntime ? {XDG_RUNTIME_DIR: ownRuntime} : {}),
    [LAUNCH]: launchId,
    DISPLAY: display,
    NO_AT_BRIDGE: "1",
    ...(inspect ? {WEBKIT_INSPECTOR_HTTP_SERVER: `127.0.0.1:${port}`} : {}),
    ...(bus ? {DBUS_SESSION_BUS_ADDRESS: bus.address} : {}),
    ...env,
  });
  for (const name of ["HOME", "TMPDIR", "XDG_RUNTIME_DIR"])
    if (environment[name]?.startsWith(`${tmpdir()}/`)) giveTo(user, environment[name]);
  const home = environment.HOME;
  const homeBefore = home ? filesUnder(home) : null;
  const switches = user?.switches && !dropsToUser ? {uid: user.uid, gid: user.gid} : {};
  const child = spawn(program, args, {
    env: environment,
    cwd,
    stdio: [input ? "pipe" : "ignore", "pipe", "pipe"],
    ...switches,
  });
  // A program that cannot be started raises "error" and never "exit": its port
  // and bus must be let go all the same, or the bus keeps the test file from
  // ever ending.
  for (const event of ["exit", "error"])
    child.once(event, () => {
      release();
      bus?.stop();
    });
  const app = new RunningApp(child, display, port);
  app.user = user;
  app.homeCheck =
      watchHome(child, launchId, home, homeBefore, [ownHome, ownTemporary, ownRuntime].filter((folder) => folder));
  started?.(app);
  if (connect) await app.connect();
  return app;
}

export class RunningApp {
  constructor(child, display, port) {
    this.child = child;
    this.display = display;
    this.port = port;
    this.inspector = new PageInspector(port);
    this.stdout = "";
    /// Everything written on standard error, as it came.
    this.allStderr = "";
    child.stdout.on("data", (chunk) => (this.stdout += chunk));
    child.stderr.on("data", (chunk) => (this.allStderr += chunk));
    this.exited = new Promise(
        (resolve) => child.once("exit", (code, signal) => resolve({code, signal})),
    );
  }

  /// What the run wrote on standard error, but for the web process's warnings
  /// about the tests' own set-up (TEST_SETUP_WARNINGS) and the engine's proxy's
  /// warning as the run ends (ENGINE_TEARDOWN_WARNING).
  get stderr() {
    return this.allStderr.replace(TEST_SETUP_WARNINGS, "").replace(ENGINE_TEARDOWN_WARNING, "");
  }

  /// Connects to the run's page and waits for its load, within one `timeout` for all of it.
  async connect({timeout = CONNECT_MS} = {}) {
    const ended = () => this.child.exitCode !== null || this.child.signalCode !== null;
    try {
      await this.inspector.connect(Date.now() + timeout, ended);
    } catch (error) {
      if (this.allStderr) error.message += `; it wrote: ${this.allStderr.trim().slice(-2000)}`;
      throw error;
    }
  }

  /// Connects again once the page has been loaded anew by a new web process:
  /// the old connection's page is gone, and so are its unanswered commands.
  async reconnect() {
    this.inspector.close();
    await this.connect();
  }

  /// One inspector command to the page (see PageInspector.command).
  command(method, params) {
    return this.inspector.command(method, params);
  }

  /// Evaluates `expression` in the page and returns its value (the value a
  /// promise settles to when `awaitPromise`). Throws with the page's exception.
  evaluate(expression, {awaitPromise = false} = {}) {
    return this.inspector.evaluate(expression, {awaitPromise});
  }

  /// A call of `__HOST__.core.invoke`: {ok: result} or {error: text}.
  async invoke(name, argsExpression = "undefined") {
    return this.evaluate(
        `__HOST__.core.invoke(${JSON.stringify(name)}, ${argsExpression})` +
            `.then((ok) => ({ ok }), (error) => ({ error, type: typeof error }))`,
        {awaitPromise: true},
    );
  }

  async window() {
    if (this.windowId) return this.windowId;
    // The window is mapped once its page has loaded: as long a wait as connect's
    // for the page, which a loaded machine needs at start.
    const windows = await waitFor(async () => {
      const found = await visibleWindowsOf(this.display, this.child.pid);
      return found.length > 0 && found;
    }, {what: "the program's window", interval: 100, timeout: CONNECT_MS});
    this.windowId = windows[0];
    return this.windowId;
  }

  xdotool(...args) {
    return xdotool(this.display, ...args);
  }

  async focus() {
    await focusWindow(this.display, await this.window());
  }

  /// Real key presses through the X server, e.g. key("ctrl+q").
  async key(...keys) {
    await pressKeys(this.display, await this.window(), keys);
  }

  async type(text) {
    await typeText(this.display, await this.window(), text);
  }

  /// The screen rectangle of the first element that `selector` finds: { x, y, width, height }.
  async rectOf(selector) {
    const rect = await this.evaluate(
        `(() => { const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();` +
            ` return { x: r.x, y: r.y, width: r.width, height: r.height, innerHeight }; })()`,
    );
    const geometry = await this.geometry();
    // The web view fills the window below the menu bar.
    const top = geometry.height - rect.innerHeight;
    return {x: geometry.x + rect.x, y: geometry.y + top + rect.y, width: rect.width, height: rect.height};
  }

  /// The screen position of the middle of the first element that `selector` finds.
  async centerOf(selector) {
    const rect = await this.rectOf(selector);
    return {x: Math.round(rect.x + rect.width / 2), y: Math.round(rect.y + rect.height / 2)};
  }

  pointer() {
    return pointerAt(this.display);
  }

  /// Moves the pointer to a screen position; resolves once the server has it there.
  moveTo(point) {
    return movePointer(this.display, point);
  }

  async clickAt(point, modifiers = []) {
    await clickAt(this.display, await this.window(), point, modifiers);
  }

  async click(selector, modifiers = []) {
    await this.clickAt(await this.centerOf(selector), modifiers);
  }

  async geometry() {
    return geometryOf(this.display, await this.window());
  }

  /// Asks the window to close as a window manager would (WM_DELETE_WINDOW).
  async close() {
    await askToClose(this.display, await this.window());
  }

  async exit({timeout = EXIT_MS} = {}) {
    const result = await within(this.exited, timeout, () => null);
    if (!result) {
      this.kill();
      throw new Error("zevrin did not exit in time");
    }
    this.inspector.close();
    const home = await this.homeCheck;
    assert.equal(home, null, `the run leaves its HOME as it was: ${JSON.stringify(home)}`);
    return result;
  }

  kill() {
    if (this.child.exitCode === null) this.child.kill("SIGKILL");
    this.inspector.close();
  }
}

/// Ends a run as the user does, with Ctrl+Q, and checks that it exits with
/// status 0; kills it when it does not.
export async function quitWithCtrlQ(app) {
  try {
    await app.key("ctrl+q");
    const {code} = await app.exit();
    assert.equal(code, 0, "Ctrl+Q ends the application with status 0");
  } catch (error) {
    app.kill();
    throw error;
  }
}
