// Zevrin starts as a user starts it, in each situation its manual names: a
// session bus; a bus address that names a folder, a socket nobody listens on,
// a path that is gone, or a folder directly in /; no bus; no runtime folder; no
// sandbox. Run as an ordinary user, each shows its window, counts and quits
// with status 0, saying nothing but what the manual says. Run as root, none
// writes anything into the machine's / (the engine's sandbox would once make
// its .flatpak-info there, after which GTK sets no _NET_WM_PID on any window).

import "./test_hooks.mjs"; // checks every run's HOME as the file ends

import assert from "node:assert/strict";
import {mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync} from "node:fs";
import {createServer} from "node:net";
import {tmpdir} from "node:os";
import {join} from "node:path";
import {after, before, describe, test} from "node:test";

import {launch, quitWithCtrlQ} from "./app.mjs";
import {confinementOf, standInBubblewrap, webProcessOf} from "./confinement.mjs";
import {countsWithKeys} from "./counter_driver.mjs";
import {startDisplay} from "./desktop_servers.mjs";
import {MARK} from "./runs.mjs";
import {visibleWindowsOf, x11} from "./x11.mjs";

const isRoot = process.getuid() === 0;

// What the program says where bubblewrap cannot run (the stand-in's words).
const NO_SANDBOX_LINE = "the page runs without its sandbox: /usr/bin/bwrap cannot make its namespaces here " +
    "(bwrap: setting up uid map: Permission denied)";

// Each situation: its name, and launch()'s options in the places that `before` makes.
const SITUATIONS = [
  ["with a session bus of its own", () => ({})],
  ["with a bus address naming a folder", (at) => ({env: {DBUS_SESSION_BUS_ADDRESS: `unix:path=${at.folder}`}})],
  [
    "with a bus address whose socket nobody listens on",
    (at) => ({env: {DBUS_SESSION_BUS_ADDRESS: `unix:path=${at.stale}`}})
  ],
  ["with a bus address whose socket is gone", (at) => ({env: {DBUS_SESSION_BUS_ADDRESS: `unix:path=${at.gone}`}})],
  ["with a bus address naming a folder in /", (at) => ({env: {DBUS_SESSION_BUS_ADDRESS: `unix:path=${at.inRoot}`}})],
  ["with no session bus", () => ({env: {DBUS_SESSION_BUS_ADDRESS: null}})],
  ["with no runtime folder", () => ({env: {XDG_RUNTIME_DIR: null}})],
  ["where the sandbox cannot run", (at) => ({standIn: at.noSandbox, said: [NO_SANDBOX_LINE]})],
];

describe("a start in each situation of its manual", () => {
  let display, temporary;
  let starts = 0;
  const at = {};
  before(async () => {
    display = await startDisplay();
    temporary = mkdtempSync(join(tmpdir(), "zevrin-situations-"));
    at.folder = join(temporary, "folder");
    mkdirSync(at.folder);
    at.stale = join(temporary, "stale");
    await new Promise((resolve) => {
      const server = createServer().listen(at.stale, () => server.close(resolve));  // the file stays
    });
    at.gone = join(temporary, "gone", "bus");
    // A folder directly in /, as /nonexistent was where a script made it:
    // root's, closed to others. Only root may make one; anyone else has /usr.
    at.inRoot = isRoot ? `/zevrin-e2e-bus-${process.pid}` : "/usr";
    if (isRoot) mkdirSync(at.inRoot, {mode: 0o700});
    at.noSandbox =
        standInBubblewrap(() => "#!/bin/sh\necho 'bwrap: setting up uid map: Permission denied' >&2\nexit 1\n");
  });
  after(async () => {
    at.noSandbox?.remove();
    if (isRoot && at.inRoot) rmSync(at.inRoot, {recursive: true, force: true});
    if (temporary) rmSync(temporary, {recursive: true, force: true});
    await display?.stop();
  });

  /// Starts the program in a situation (as the ordinary user, or as the
  /// caller), counts and quits with Ctrl+Q; resolves with what it said.
  async function startCountAndQuit({env = {}, standIn}, {asUser}) {
    const options = standIn ? standIn.launchOptions({asUser}) : {asUser};
    const mark = `situation-${process.pid}-${++starts}`;
    const app = await launch(display.display, {env: {...env, [MARK]: mark}, ...options});
    try {
      await app.window();
      // Sandboxed wherever bubblewrap can run, whatever the bus: one seccomp
      // filter more than the program (a container may filter every process).
      const filters = (pid) => confinementOf(pid).filters;
      assert.equal(filters(await webProcessOf(mark)), filters(app.child.pid) + (standIn ? 0 : 1), "the page's sandbox");
      const uid = Number(/^Uid:\s+(\d+)/m.exec(readFileSync(`/proc/${app.child.pid}/status`, "latin1"))[1]);
      assert.equal(uid, app.user?.uid ?? process.getuid(), "the program runs as the user it was started for");
      await countsWithKeys(app);
      await quitWithCtrlQ(app);
      return app.stderr;
    } finally {
      app.kill();
    }
  }

  for (const [name, situation] of SITUATIONS) {
    test(`as an ordinary user, ${name}: shows its window, counts and quits with 0`, async () => {
      const said = await startCountAndQuit(situation(at), {asUser: true});
      assert.doesNotMatch(said, /\b(?:ERROR|CRITICAL)\b/);
      assert.deepEqual(said.split("\n").filter(Boolean), situation(at).said ?? []);
    });
    test(`as root, ${name}: leaves the machine's / as it was`, async (t) => {
      if (!isRoot) return t.diagnostic("not run as root: a start by anyone else cannot write into /");
      const before = readdirSync("/").sort();
      await startCountAndQuit(situation(at), {asUser: false});
      assert.deepEqual(readdirSync("/").sort(), before);
    });
  }
});

describe("a display whose windows carry no _NET_WM_PID", () => {
  let display;
  before(async () => (display = await startDisplay()));
  after(async () => display?.stop());

  test("fails the search for a program's window at once, saying why", async () => {
    const app = await launch(display.display, {asUser: true});
    try {
      const id = await app.window();
      // What GTK does where it takes itself to run in a Flatpak sandbox.
      await x11(display.display, "xprop", "-id", id, "-remove", "_NET_WM_PID");
      await assert.rejects(visibleWindowsOf(display.display, app.child.pid), /has no _NET_WM_PID/);
      await quitWithCtrlQ(app);
    } finally {
      app.kill();
    }
  });
});
