// Drives the real zevrin executable in a real X server: starts Xvfb, launches
// the program, talks to its page through the engine's inspector protocol and
// sends real input through xdotool.

import assert from "node:assert/strict";
import {spawn} from "node:child_process";
import {randomUUID} from "node:crypto";
import {chmodSync, existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync} from "node:fs";
import {createServer} from "node:net";
import {tmpdir} from "node:os";
import {basename, dirname, join, relative, resolve as resolvePath} from "node:path";
import {after, before} from "node:test";
import {fileURLToPath} from "node:url";

import {startSessionBus} from "./accessibility.mjs";
import {run} from "./run_tool.mjs";

const here = dirname(fileURLToPath(import.meta.url));
export const sourceDir = join(here, "..", "..");
export const buildDir = resolvePath(process.env.ZEVRIN_BUILD_DIR ?? join(sourceDir, "build"));
export const executable = process.env.ZEVRIN_EXECUTABLE ?? join(buildDir, "host", "zevrin");
export const toolPath = (name) => join(buildDir, "tests", name);

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export async function waitFor(condition, {timeout = 15000, interval = 50, what = "condition"} = {}) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await condition();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(interval);
  }
}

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

/// A window manager (openbox) on `display`, for what a desktop does to windows:
/// frames, the active window, minimizing and restoring.
export async function startWindowManager(display) {
  const env = {...process.env, DISPLAY: display};
  const manager = spawn("openbox", ["--sm-disable"], {env, stdio: "ignore"});
  const ended = new Promise((resolve) => manager.once("exit", resolve));
  await waitFor(
      async () => {
        if (manager.exitCode !== null) throw new Error("openbox ended at start-up");
        return (await run("xprop", ["-root", "_NET_SUPPORTING_WM_CHECK"], {env})).stdout.includes("window id");
      },
      {what: "the window manager"},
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
/// Net/DoubleClickDistance). `setScale` and `setTheme` rewrite its file and have
/// it read again.
export async function startTextScale(display, scale = 1, {theme = null, doubleClick = null} = {}) {
  const folder = mkdtempSync(join(tmpdir(), "zevrin-xsettings-"));
  const file = join(folder, "xsettingsd.conf");
  const settings = {scale, theme};
  const write = () => writeFileSync(
      file,
      `Xft/DPI ${Math.round(96 * 1024 * settings.scale)}\n` +
          (settings.theme ? `Net/ThemeName "${settings.theme}"\n` : "") +
          (doubleClick ? `Net/DoubleClickTime ${doubleClick.time}\nNet/DoubleClickDistance ${doubleClick.distance}\n` :
                         ""));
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
      {what: "the XSETTINGS manager"},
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
        env: {...process.env, XDG_RUNTIME_DIR: runtime, WAYLAND_DISPLAY: undefined, DISPLAY: undefined},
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
      {what: "the Wayland socket"},
  );
  return {
    env: {XDG_RUNTIME_DIR: runtime, WAYLAND_DISPLAY: socket, GDK_BACKEND: "wayland", DISPLAY: undefined},
    async stop() {
      if (server.exitCode === null && server.signalCode === null) server.kill("SIGTERM");
      await ended;
      rmSync(runtime, {recursive: true, force: true});
    },
  };
}

/// Runs an X11 client program (xdotool, xprop, ...) on `display`; resolves with its output.
export async function x11(display, program, ...args) {
  const {stdout} = await run(program, args, {env: {...process.env, DISPLAY: display, LC_ALL: "C.UTF-8"}});
  return stdout;
}

/// A window's place and size on the screen: {x, y, width, height}.
export async function geometryOf(display, id) {
  const out = await x11(display, "xdotool", "getwindowgeometry", "--shell", id);
  const v = Object.fromEntries(out.trim().split("\n").map((line) => line.split("=")));
  return {x: +v.X, y: +v.Y, width: +v.WIDTH, height: +v.HEIGHT};
}

/// The mapped, viewable X windows of process `pid`, as xdotool ids. GTK makes
/// and drops helper windows while it starts, and a search that meets one as it
/// goes fails (BadWindow): that counts as none found, like no match at all.
export async function visibleWindowsOf(display, pid) {
  try {
    const {stdout} = await run("xdotool", ["search", "--onlyvisible", "--pid", String(pid)], {
      env: {...process.env, DISPLAY: display},
    });
    return stdout.trim().split("\n").filter(Boolean);
  } catch {
    return [];
  }
}

/// An environment variable a test can give one run; the engine's helper
/// processes inherit it, so the test can see when all of the run has ended.
export const MARK = "ZEVRIN_E2E_RUN";

/// The live processes whose environment holds MARK=`value`: [{ pid, program, args }].
export function processesOfRun(value) {
  return processesWith(`${MARK}=${value}`);
}

/// The live processes whose environment holds `entry` ("NAME=value").
function processesWith(entry) {
  return readdirSync("/proc").filter((name) => /^\d+$/.test(name)).flatMap((pid) => {
    try {
      if (!readFileSync(`/proc/${pid}/environ`, "latin1").split("\0").includes(entry)) return [];
      // An ended process not yet waited for has an empty command line: its program is "".
      const [program = "", ...args] = readFileSync(`/proc/${pid}/cmdline`, "latin1").split("\0").slice(0, -1);
      return [{pid: +pid, program, args}];
    } catch {
      return [];  // ended meanwhile
    }
  });
}

export async function nothingLeftOf(value) {
  await waitFor(() => processesOfRun(value).length === 0, {what: "the run's processes to end"});
}

async function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const {port} = server.address();
      server.close(() => resolve(port));
    });
  });
}

/// A folder put first on PATH holding fake launcher programs that record their
/// arguments, one file per run, so a test sees exactly what was started.
export function fakeLaunchers(names = ["xdg-open"]) {
  const folder = mkdtempSync(join(tmpdir(), "zevrin-launchers-"));
  const log = join(folder, "log");
  for (const name of names) {
    const script = join(folder, name);
    writeFileSync(
        script,
        `#!/bin/sh\nout="${log}.$$"\n{ printf '%s\\n' "${
            name}"; for a in "$@"; do printf '%s\\0' "$a"; done; } > "$out.tmp"\n/usr/bin/env -0 > "$out.env"\n` +
            `/bin/mv "$out.tmp" "$out"\n`,
    );
    chmodSync(script, 0o755);
  }
  return {
    folder,
    /// Each run's program and arguments; `withEnvironment` adds the environment it was started with.
    async runs({withEnvironment = false} = {}) {
      return readdirSync(folder).filter((file) => /^log\.\d+$/.test(file)).map((file) => {
        const text = readFileSync(join(folder, file), "utf8");
        const newline = text.indexOf("\n");
        const args = text.slice(newline + 1).split("\0");
        args.pop();
        const run = {program: text.slice(0, newline), args};
        if (withEnvironment) {
          const entries = readFileSync(join(folder, `${file}.env`), "utf8").split("\0").filter(Boolean);
          run.env = Object.fromEntries(
              entries.map((entry) => [entry.slice(0, entry.indexOf("=")), entry.slice(entry.indexOf("=") + 1)]));
        }
        return run;
      });
    },
    /// Resolves once no launcher of this folder runs: every run started so far has
    /// been recorded.
    async idle() {
      const inFolder = (pid) => {
        try {
          return readFileSync(`/proc/${pid}/cmdline`, "latin1").split("\0").some((arg) => arg.startsWith(`${folder}/`));
        } catch {
          return false;  // ended meanwhile
        }
      };
      await waitFor(
          () => !readdirSync("/proc").some((name) => /^\d+$/.test(name) && inFolder(name)),
          {what: "the launchers to end"});
    },
    remove() {
      rmSync(folder, {recursive: true, force: true});
    },
  };
}

/// A variable that marks every process of one launch, for the harness alone:
/// a test's MARK may be shared with programs the test starts beside the run.
const LAUNCH = "ZEVRIN_E2E_LAUNCH";

/// Every file and folder under `folder`, as sorted paths relative to it (folders end in "/").
export function filesUnder(folder) {
  try {
    return readdirSync(folder, {recursive: true, withFileTypes: true})
        .map(
            (entry) =>
                join(relative(folder, entry.path ?? entry.parentPath), entry.name) + (entry.isDirectory() ? "/" : ""))
        .sort();
  } catch (error) {
    if (error.code === "ENOENT") return null;
    throw error;
  }
}

/// What every launch's HOME held after the run, where it was not what it held before: checked once
/// the run's every process has ended, and all of them again as the test file ends.
const homeChecks = [];
after(async () => {
  const failures = (await Promise.all(homeChecks)).filter(Boolean);
  assert.deepEqual(failures, [], "every run leaves its HOME as it was");
});

/// Resolves once the process and every process it started have ended, with
/// nothing when `home` then holds what it held as the run began, else what
/// differs; a HOME the harness made is then removed.
async function checkHome(child, launchId, home, before, own) {
  // Its exit, not the end of its output: a process it started holds that
  // output for as long as it lives, and one that never ends is what the wait
  // below must report. A program that cannot be started raises "error" and
  // never "exit".
  await new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) return resolve();
    child.once("exit", resolve);
    child.once("error", resolve);
  });
  try {
    await endOfLaunch(launchId);
    const now = filesUnder(home);
    return JSON.stringify(now) === JSON.stringify(before) ? null : {home, before, after: now};
  } catch (error) {
    return {home, error: error.message};
  } finally {
    if (own) rmSync(home, {recursive: true, force: true});
  }
}

/// Resolves once every process of the launch `launchId` has ended. Those still
/// there after 30 s are named in the error and killed, so that the test file
/// still ends.
async function endOfLaunch(launchId) {
  try {
    await waitFor(() => processesWith(`${LAUNCH}=${launchId}`).length === 0, {
      what: "the run's processes to end",
      timeout: 30000,
    });
  } catch (error) {
    const left = processesWith(`${LAUNCH}=${launchId}`);
    for (const {pid} of left) {
      try {
        process.kill(pid, "SIGKILL");
      } catch {
        // ended meanwhile
      }
    }
    error.message += `: ${left.map(({pid, program}) => `${basename(program) || "?"} (${pid})`).join(", ")} still ran`;
    throw error;
  }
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
/// as the run began.
export async function launch(
    display,
    {env = {}, args = [], inspect = true, connect = inspect, program = executable, cwd, started, input = false} = {}) {
  const port = await freePort();
  const bus = "DBUS_SESSION_BUS_ADDRESS" in env ? null : await startSessionBus({services: false});
  const ownHome = "HOME" in env ? null : mkdtempSync(join(tmpdir(), "zevrin-home-"));
  const launchId = randomUUID();
  const environment = {
    ...process.env,
    ...(ownHome ? {HOME: ownHome} : {}),
    [LAUNCH]: launchId,
    DISPLAY: display,
    NO_AT_BRIDGE: "1",
    ...(inspect ? {WEBKIT_INSPECTOR_HTTP_SERVER: `127.0.0.1:${port}`} : {}),
    ...(bus ? {DBUS_SESSION_BUS_ADDRESS: bus.address} : {}),
    ...env,
  };
  for (const [name, value] of Object.entries(environment))
    if (value === null) delete environment[name];
  const home = environment.HOME;
  const homeBefore = home ? filesUnder(home) : null;
  const child = spawn(program, args, {env: environment, cwd, stdio: [input ? "pipe" : "ignore", "pipe", "pipe"]});
  // A program that cannot be started raises "error" and never "exit": its bus
  // must end all the same, or it keeps the test file from ever ending.
  if (bus)
    for (const event of ["exit", "error"]) child.once(event, () => bus.stop());
  const app = new RunningApp(child, display, port);
  if (home) {
    app.homeCheck = checkHome(child, launchId, home, homeBefore, ownHome !== null);
    homeChecks.push(app.homeCheck);
  }
  started?.(app);
  if (connect) await app.connect();
  return app;
}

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

/// How long the page may take to answer one inspector command: longer than any
/// wait of a test for one, which asks again and again instead.
const COMMAND_TIMEOUT_MS = 60000;

export class RunningApp {
  constructor(child, display, port) {
    this.child = child;
    this.display = display;
    this.port = port;
    this.stdout = "";
    /// Everything written on standard error, as it came.
    this.allStderr = "";
    child.stdout.on("data", (chunk) => (this.stdout += chunk));
    child.stderr.on("data", (chunk) => (this.allStderr += chunk));
    this.exited = new Promise(
        (resolve) => child.once("exit", (code, signal) => resolve({code, signal})),
    );
    this.nextId = 1;
    this.pending = new Map();
  }

  /// What the run wrote on standard error, but for the web process's warnings
  /// about the tests' own set-up (TEST_SETUP_WARNINGS).
  get stderr() {
    return this.allStderr.replace(TEST_SETUP_WARNINGS, "");
  }

  async connect({timeout = 60000} = {}) {
    const deadline = Date.now() + timeout;
    for (;;) {
      try {
        await this.connectOnce(deadline);
        return;
      } catch (error) {
        // A page that went away meanwhile (its web process ended) is replaced
        // by a new one: try again with that.
        if (this.child.exitCode !== null || this.child.signalCode !== null || Date.now() > deadline) {
          if (this.allStderr) error.message += `; it wrote: ${this.allStderr.trim().slice(-2000)}`;
          throw error;
        }
        this.socket?.close();
      }
    }
  }

  async connectOnce(deadline) {
    // A socket opened before the page exists is never told of it: wait until
    // the inspector's listing shows the page, then connect.
    await waitFor(
        async () => {
          if (this.child.exitCode !== null) throw new Error(`zevrin exited: ${this.stderr}`);
          try {
            const listing = await (await fetch(`http://127.0.0.1:${this.port}/`)).text();
            return listing.includes("/socket/1/1/WebPage");
          } catch {
            return false;
          }
        },
        {what: "the inspector", interval: 100, timeout: Math.max(0, deadline - Date.now())},
    );
    // The engine announces the page right after the socket opens, often in the
    // same read: listen from the start. A page that is gone before it is
    // announced never is: the socket then closes, or the wait gives up.
    let announced, notAnnounced;
    const target = new Promise((resolve, reject) => ((announced = resolve), (notAnnounced = reject)));
    const socket = await new Promise((resolve, reject) => {
      const socket = new WebSocket(`ws://127.0.0.1:${this.port}/socket/1/1/WebPage`);
      socket.onmessage = (event) => this.onMessage(JSON.parse(event.data), announced);
      socket.onopen = () => resolve(socket);
      socket.onerror = () => reject(new Error("the inspector refused the connection"));
      socket.onclose = () => {
        notAnnounced(new Error("the inspector closed the connection"));
        for (const waiter of this.pending.values()) waiter({error: {message: "the inspector closed the connection"}});
        this.pending.clear();
      };
    });
    this.socket = socket;
    let timer;
    const expired = new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error("the page was not announced")), Math.min(10000, deadline - Date.now()));
    });
    try {
      this.targetId = await Promise.race([target, expired]);
    } finally {
      clearTimeout(timer);
    }
    await this.waitForLoad();
  }

  /// Connects again once the page has been loaded anew by a new web process:
  /// the old connection's page is gone, and so are its unanswered commands.
  async reconnect() {
    this.socket?.close();
    this.pending.clear();
    await this.connect();
  }

  onMessage(message, onTarget) {
    // A page that a new web process loads is a new target: commands go to the newest.
    if (message.method === "Target.targetCreated") {
      this.targetId = message.params.targetInfo.targetId;
      onTarget?.(this.targetId);
    }
    if (message.method !== "Target.dispatchMessageFromTarget") return;
    const inner = JSON.parse(message.params.message);
    const waiter = this.pending.get(inner.id);
    if (!waiter) return;
    this.pending.delete(inner.id);
    waiter(inner);
  }

  /// Sends one inspector command to the page and returns its result. A page
  /// that has not answered within `COMMAND_TIMEOUT_MS` (its web process stopped,
  /// say) fails the command, so that no wait for it lasts for ever.
  async command(method, params) {
    const id = this.nextId++;
    let timer;
    const answer = new Promise((resolve) => {
      this.pending.set(id, resolve);
      timer = setTimeout(() => {
        this.pending.delete(id);
        resolve({error: {message: `no answer within ${COMMAND_TIMEOUT_MS / 1000} s`}});
      }, COMMAND_TIMEOUT_MS);
    });
    this.socket.send(
        JSON.stringify({
          id: this.nextId++,
          method: "Target.sendMessageToTarget",
          params: {targetId: this.targetId, message: JSON.stringify({id, method, params})},
        }),
    );
    const inner = await answer;
    clearTimeout(timer);
    if (inner.error) throw new Error(`${method}: ${inner.error.message}`);
    if (inner.result.wasThrown)
      throw new Error(`page threw: ${inner.result.result?.description ?? JSON.stringify(inner.result)}`);
    return inner.result;
  }

  /// Evaluates `expression` in the page and returns its value (the value a
  /// promise settles to when `awaitPromise`). Throws with the page's exception.
  async evaluate(expression, {awaitPromise = false} = {}) {
    if (!awaitPromise) {
      const {result} = await this.command("Runtime.evaluate", {expression, returnByValue: true});
      return result.value;
    }
    const {result} = await this.command("Runtime.evaluate", {expression});
    if (result.subtype !== "promise" && result.className !== "Promise") return result.value;
    const settled = await this.command("Runtime.awaitPromise", {
      promiseObjectId: result.objectId,
      returnByValue: true,
    });
    return settled.result.value;
  }

  /// A call of `__HOST__.core.invoke`: {ok: result} or {error: text}.
  async invoke(name, argsExpression = "undefined") {
    return this.evaluate(
        `__HOST__.core.invoke(${JSON.stringify(name)}, ${argsExpression})` +
            `.then((ok) => ({ ok }), (error) => ({ error, type: typeof error }))`,
        {awaitPromise: true},
    );
  }

  async waitForLoad() {
    await waitFor(
        async () => {
          // A page whose web process has ended never answers; connect() then
          // tries again with the page that replaces it.
          let timer;
          const unanswered = new Promise((_, reject) => {
            timer = setTimeout(() => reject(new Error("the page does not answer")), 5000);
          });
          const loaded = this.evaluate(`location.origin === "app://localhost" && document.readyState === "complete"`)
                             .catch(() => false);
          try {
            return await Promise.race([loaded, unanswered]);
          } finally {
            clearTimeout(timer);
          }
        },
        {what: "the page's load", timeout: 30000},
    );
  }

  async window() {
    if (this.windowId) return this.windowId;
    // The window is mapped once its page has loaded: as long a wait as connect's
    // for the page, which a loaded machine needs at start.
    const windows = await waitFor(async () => {
      const found = await visibleWindowsOf(this.display, this.child.pid);
      return found.length > 0 && found;
    }, {what: "the program's window", interval: 100, timeout: 60000});
    this.windowId = windows[0];
    return this.windowId;
  }

  xdotool(...args) {
    return run("xdotool", args, {env: {...process.env, DISPLAY: this.display}});
  }

  async focus() {
    await this.xdotool("windowfocus", "--sync", await this.window());
  }

  /// Real key presses through the X server, e.g. key("ctrl+q").
  async key(...keys) {
    await this.focus();
    await this.xdotool("key", "--clearmodifiers", ...keys);
  }

  async type(text) {
    await this.focus();
    await this.xdotool("type", "--delay", "30", text);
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

  async pointer() {
    const {stdout} = await this.xdotool("getmouselocation", "--shell");
    const values = Object.fromEntries(stdout.trim().split("\n").map((line) => line.split("=")));
    return {x: +values.X, y: +values.Y};
  }

  /// Moves the pointer to a screen position; resolves once the server has it there.
  async moveTo({x, y}) {
    // "mousemove --sync" waits for the pointer to move, forever when it is already
    // there: ask the server where the pointer is instead.
    await this.xdotool("mousemove", String(x), String(y));
    await waitFor(
        async () => {
          const at = await this.pointer();
          return at.x === x && at.y === y;
        },
        {what: `the pointer at ${x}, ${y}`},
    );
  }

  async clickAt({x, y}, modifiers = []) {
    await this.focus();
    await this.moveTo({x, y});
    for (const modifier of modifiers) await this.xdotool("keydown", modifier);
    await this.xdotool("click", "1");
    for (const modifier of modifiers) await this.xdotool("keyup", modifier);
  }

  async click(selector, modifiers = []) {
    await this.clickAt(await this.centerOf(selector), modifiers);
  }

  async geometry() {
    return geometryOf(this.display, await this.window());
  }

  /// Asks the window to close as a window manager would (WM_DELETE_WINDOW).
  async close() {
    await run(toolPath("send_wm_delete"), [await this.window()], {
      env: {...process.env, DISPLAY: this.display},
    });
  }

  async exit({timeout = 15000} = {}) {
    let timer;
    const expired = new Promise((resolve) => (timer = setTimeout(() => resolve(null), timeout)));
    const result = await Promise.race([this.exited, expired]);
    clearTimeout(timer);
    if (!result) {
      this.kill();
      throw new Error("zevrin did not exit in time");
    }
    this.socket?.close();
    const home = await this.homeCheck;
    assert.equal(home, null, `the run leaves its HOME as it was: ${JSON.stringify(home)}`);
    return result;
  }

  kill() {
    if (this.child.exitCode === null) this.child.kill("SIGKILL");
    this.socket?.close();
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

/// One run for a suite's tests: a display and the program in it, started with
/// `env` and then given to `prepare` before the first test, ended with Ctrl+Q
/// after the last. Given `settings` (startTextScale's options), an XSETTINGS
/// manager serves them on the display from before the start. `shared.display`
/// (the display's name, as `launch` takes it) and `shared.app` are set once it
/// has started.
export function sharedRun({env, prepare, settings} = {}) {
  const shared = {};
  let server, manager;
  before(async () => {
    server = await startDisplay();
    shared.display = server.display;
    if (settings) manager = await startTextScale(shared.display, 1, settings);
    shared.app = await launch(shared.display, {env});
    await prepare?.(shared.app);
  });
  after(async () => {
    try {
      if (shared.app) await quitWithCtrlQ(shared.app);
    } finally {
      await manager?.stop();
      await server?.stop();
    }
  });
  return shared;
}
