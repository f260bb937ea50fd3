// The page's web process runs in the engine's sandbox (bubblewrap): namespaces
// of its own, a seccomp filter, none of the user's files, no network, all read
// from /proc as the kernel reports them. The program's check of bubblewrap asks
// for the namespaces the engine's runs have, no more. Where bubblewrap cannot
// make its namespaces (here a private mount namespace with a failing bubblewrap
// bound over the engine's), and where the session bus's address names a socket
// that is gone, the engine would end the whole program as it starts its web
// process: the program starts all the same and counts.

import assert from "node:assert/strict";
import {existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync} from "node:fs";
import {tmpdir} from "node:os";
import {join} from "node:path";
import {after, before, describe, test} from "node:test";

import {launch, quitWithCtrlQ} from "./app.mjs";
import {confinementOf, dbusProxyOf, namespacesApart, standInBubblewrap, webProcessOf} from "./confinement.mjs";
import {countsWithKeys} from "./counter_driver.mjs";
import {startDisplay} from "./desktop_servers.mjs";
import {MARK} from "./runs.mjs";
import {sharedRun} from "./test_hooks.mjs";

// The namespaces apart from the program's that each of the engine's runs of
// bubblewrap makes, in the order of NAMESPACES. The web process shares the IPC
// namespace under X11, for the X server's shared memory; the D-Bus proxy shares
// the network namespace, to reach the buses' abstract sockets.
const APART = {
  web: ["mnt", "pid", "net", "uts"],
  proxy: ["mnt", "pid", "ipc", "uts"]
};
// The namespace each of bubblewrap's options makes; a mount namespace it makes always.
const UNSHARES = {
  "--unshare-pid": "pid",
  "--unshare-net": "net",
  "--unshare-ipc": "ipc",
  "--unshare-uts": "uts",
  "--unshare-cgroup": "cgroup",
  "--unshare-cgroup-try": "cgroup"
};

describe("the page's web process in the sandbox", () => {
  const mark = `sandbox-${process.pid}`;
  const home = mkdtempSync(join(tmpdir(), "zevrin-home-"));
  const secret = join(home, "private-notes.txt");
  writeFileSync(secret, "the user's own file\n");
  const run = sharedRun({env: {HOME: home, [MARK]: mark}, asUser: true});
  after(() => rmSync(home, {recursive: true, force: true}));

  test("has mount, PID, network and UTS namespaces of its own and a seccomp filter", async () => {
    const program = confinementOf(run.app.child.pid);
    const web = confinementOf(await webProcessOf(mark));
    assert.deepEqual(namespacesApart(web, program), APART.web, "the namespaces apart from the program's");
    assert.equal(web.seccomp, 2, "the web process runs under a seccomp filter");
    assert.equal(web.filters, program.filters + 1, "one filter more than the program");
  });

  test("reaches the buses through a D-Bus proxy in mount, PID, IPC and UTS namespaces of its own", async () => {
    const program = confinementOf(run.app.child.pid);
    const proxy = confinementOf(await dbusProxyOf(mark));
    assert.deepEqual(namespacesApart(proxy, program), APART.proxy, "the namespaces apart from the program's");
    assert.equal(proxy.filters, program.filters + 1, "one filter more than the program");
  });

  test("has no network but its own loopback", async () => {
    const web = confinementOf(await webProcessOf(mark));
    assert.deepEqual(web.interfaces, ["lo"]);
  });

  test("cannot see a file in the user's home", async () => {
    const root = `/proc/${await webProcessOf(mark)}/root`;
    assert.ok(existsSync(secret), "the file is there for the program");
    assert.ok(existsSync(join(root, "usr/share")), "the web process's root can be read from here");
    assert.equal(existsSync(join(root, secret)), false, "the file is absent from the web process's view");
  });

  test("counts, and says nothing on standard error", async () => {
    await countsWithKeys(run.app);
    assert.equal(run.app.stderr, "");
  });
});

/// For a describe's tests: a display, and a stand-in for bubblewrap whose
/// text `script` gives for the folder it lies in (standInBubblewrap).
/// `start(mark)` starts the program under it, as the ordinary user.
function withStandInBubblewrap(script) {
  const shared = {};
  before(async () => {
    shared.display = await startDisplay();
    shared.standIn = standInBubblewrap(script);
    shared.folder = shared.standIn.folder;
  });
  after(async () => {
    shared.standIn?.remove();
    await shared.display?.stop();
  });
  shared.start = (mark) =>
      launch(shared.display.display, {env: {[MARK]: mark}, ...shared.standIn.launchOptions({asUser: true})});
  return shared;
}

describe("the check of bubblewrap", () => {
  // Writes each run's arguments, one a line, into a file of its own, and runs the real bubblewrap.
  const bubblewrap = withStandInBubblewrap(
      (folder) => `#!/bin/sh\nprintf '%s\\n' "$@" > '${folder}/run-'$$\nexec '${folder}/real-bwrap' "$@"\n`);

  test("asks for the namespaces that the engine's runs make, no more", async () => {
    const mark = `bwrap-check-${process.pid}`;
    const app = await bubblewrap.start(mark);
    try {
      const program = confinementOf(app.child.pid);
      const made = new Set();
      for (const pid of [await webProcessOf(mark), await dbusProxyOf(mark)])
        for (const name of namespacesApart(confinementOf(pid), program)) made.add(name);
      const runs = readdirSync(bubblewrap.folder)
                       .filter((name) => name.startsWith("run-"))
                       .map((name) => readFileSync(join(bubblewrap.folder, name), "utf8").split("\n").slice(0, -1));
      const checks = runs.filter((args) => args.at(-1) === "/bin/true");
      assert.equal(checks.length, 1, "one run of the check");
      const options = checks[0].filter((arg) => arg.startsWith("--unshare"));
      for (const option of options) assert.ok(option in UNSHARES, `${option} names one namespace`);
      const asked = new Set(["mnt", ...options.map((option) => UNSHARES[option])]);
      assert.deepEqual([...asked].sort(), [...made].sort());
      assert.equal(app.stderr, "", "the page runs in its sandbox, and nothing is said");
      await quitWithCtrlQ(app);
    } finally {
      app.kill();
    }
  });
});

describe("a start where bubblewrap cannot make its namespaces", () => {
  // Words that bubblewrap writes where a security policy refuses its user namespace.
  const bubblewrap =
      withStandInBubblewrap(() => "#!/bin/sh\necho 'bwrap: setting up uid map: Permission denied' >&2\nexit 1\n");

  test("runs the page without the sandbox, says so in one line, counts and quits", async () => {
    const mark = `no-sandbox-${process.pid}`;
    const app = await bubblewrap.start(mark);
    try {
      const web = confinementOf(await webProcessOf(mark));
      assert.equal(web.namespaces.mnt, confinementOf(app.child.pid).namespaces.mnt, "the web process runs unconfined");
      assert.equal(web.filters, confinementOf(app.child.pid).filters, "and unfiltered");
      await countsWithKeys(app);
      assert.deepEqual(app.stderr.split("\n"), [
        "the page runs without its sandbox: /usr/bin/bwrap cannot make its namespaces here " +
            "(bwrap: setting up uid map: Permission denied)",
        "",
      ]);
      await quitWithCtrlQ(app);
    } finally {
      app.kill();
    }
  });
});

describe("starts whose session bus address names a socket that is gone", () => {
  let display, folder;
  before(async () => {
    display = await startDisplay();
    // The bus's folder went with it, as a session's runtime folder does.
    folder = mkdtempSync(join(tmpdir(), "zevrin-gone-bus-"));
    rmSync(folder, {recursive: true});
  });
  after(async () => display?.stop());

  test("each runs sandboxed and on its own, with its own window", async () => {
    const address = `unix:path=${join(folder, "bus")}`;
    const apps = [];
    try {
      for (const name of ["first", "second"]) {
        const mark = `gone-bus-${name}-${process.pid}`;
        const app =
            await launch(display.display, {env: {DBUS_SESSION_BUS_ADDRESS: address, [MARK]: mark}, asUser: true});
        apps.push(app);
        assert.equal(confinementOf(await webProcessOf(mark)).seccomp, 2, `the ${name} start's page is sandboxed`);
      }
      const windows = await Promise.all(apps.map((app) => app.window()));
      assert.notEqual(windows[0], windows[1], "two windows");
      for (const app of apps) {
        assert.equal(app.child.exitCode, null, "both still run");
        await countsWithKeys(app);
        assert.equal(app.stderr, "", "neither says anything");
      }
      for (const app of apps) await quitWithCtrlQ(app);
    } finally {
      for (const app of apps) app.kill();
    }
  });
});
