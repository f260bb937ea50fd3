// The page's web process runs in the engine's sandbox (bubblewrap): namespaces
// of its own, a seccomp filter, none of the user's files, no network, all read
// from /proc as the kernel reports them. Where bubblewrap cannot make its
// namespaces (here a private mount namespace with a failing bubblewrap bound
// over the engine's), and where the session bus's address names a socket that
// is gone, the engine would end the whole program as it starts its web
// process: the program starts all the same and counts.

import assert from "node:assert/strict";
import {existsSync, mkdtempSync, rmSync, writeFileSync} from "node:fs";
import {tmpdir} from "node:os";
import {join} from "node:path";
import {after, before, describe, test} from "node:test";

import {confinementOf, executable, launch, MARK, quitWithCtrlQ, sharedRun, startDisplay, waitFor, webProcessOf} from "./harness.mjs";

// The engine leaves the IPC namespace shared on X11, for the X server's shared memory.
const APART = ["mnt", "pid", "net", "uts"];
const TOTAL = `document.querySelector("#app > .result h1").textContent`;

/// Types a count into the focused 5000 field and waits for the total.
async function countsWithKeys(app) {
  await waitFor(() => app.evaluate(`document.activeElement?.id === "input_5000"`), {what: "the 5000 field's focus"});
  await app.type("12");
  await waitFor(() => app.evaluate(`${TOTAL} === "රු60,000"`), {what: "the total of 12 × 5000"});
}

describe("the page's web process in the sandbox", () => {
  const mark = `sandbox-${process.pid}`;
  const home = mkdtempSync(join(tmpdir(), "zevrin-home-"));
  const secret = join(home, "private-notes.txt");
  writeFileSync(secret, "the user's own file\n");
  const run = sharedRun({env: {HOME: home, [MARK]: mark}});
  after(() => rmSync(home, {recursive: true, force: true}));

  test("has mount, PID, network and UTS namespaces of its own and a seccomp filter", async () => {
    const program = confinementOf(run.app.child.pid);
    const web = confinementOf(await webProcessOf(mark));
    for (const name of APART)
      assert.notEqual(web.namespaces[name], program.namespaces[name], `a ${name} namespace apart from the program's`);
    assert.equal(web.seccomp, 2, "the web process runs under a seccomp filter");
    assert.equal(web.filters, program.filters + 1, "one filter more than the program");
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

describe("a start where bubblewrap cannot make its namespaces", () => {
  let display, folder;
  before(async () => {
    display = await startDisplay();
    folder = mkdtempSync(join(tmpdir(), "zevrin-bwrap-"));
    // Words that bubblewrap writes where a security policy refuses its user namespace.
    writeFileSync(
        join(folder, "bwrap"), "#!/bin/sh\necho 'bwrap: setting up uid map: Permission denied' >&2\nexit 1\n",
        {mode: 0o755});
  });
  after(async () => {
    rmSync(folder, {recursive: true, force: true});
    await display?.stop();
  });

  test("runs the page without the sandbox, says so in one line, counts and quits", async () => {
    const mark = `no-sandbox-${process.pid}`;
    // The bind is seen only in the program's own mount namespace.
    const app = await launch(display.display, {
      env: {[MARK]: mark},
      program: "unshare",
      args: ["-m", "sh", "-c", `mount --bind "$0" /usr/bin/bwrap && exec "$1"`, join(folder, "bwrap"), executable],
    });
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
        const app = await launch(display.display, {env: {DBUS_SESSION_BUS_ADDRESS: address, [MARK]: mark}});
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
