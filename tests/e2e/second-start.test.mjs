// A second start in the same desktop session: the counter that runs comes back
// to the user, minimized or not, with its counts, and the second start opens
// nothing and ends with status 0. Without a session bus each start runs on its
// own, as a program that registers nothing does. Real window manager (openbox),
// real minimizing, a session bus of the test's own.

import "./test_hooks.mjs"; // checks every run's HOME as the file ends

import assert from "node:assert/strict";
import {spawn} from "node:child_process";
import {mkdtempSync, rmSync} from "node:fs";
import {tmpdir} from "node:os";
import {join} from "node:path";
import {after, before, describe, test} from "node:test";

import {appId} from "../install/support.mjs";

import {launch, quitWithCtrlQ} from "./app.mjs";
import {startDisplay, startSessionBus, startWindowManager} from "./desktop_servers.mjs";
import {toolPath} from "./paths.mjs";
import {MARK, processesOfRun} from "./runs.mjs";
import {waitFor} from "./wait.mjs";
import {visibleWindowsOf, x11} from "./x11.mjs";

const COUNTS = `[...document.querySelectorAll("input[id^=input_]")].map((field) => field.value)`;
const TOTAL = `document.querySelector("#app > .result h1").textContent`;

const netWmState = (display, id) => x11(display, "xprop", "-id", id, "-notype", "_NET_WM_STATE");

async function clientList(display) {
  const stdout = await x11(display, "xprop", "-root", "-notype", "_NET_CLIENT_LIST");
  return [...stdout.matchAll(/0x[0-9a-f]+/g)].map((match) => String(parseInt(match[0], 16)));
}

describe("a second start in the same session", () => {
  let display, manager, bus, first;
  before(async () => {
    display = await startDisplay();
    manager = await startWindowManager(display.display);
    bus = await startSessionBus({services: false});
  });
  after(async () => {
    first?.kill();
    await bus?.stop();
    await manager?.stop();
    await display?.stop();
  });

  test("brings back the minimized counter with its counts, and opens nothing of its own", async () => {
    first = await launch(display.display, {env: {DBUS_SESSION_BUS_ADDRESS: bus.address}});
    const id = await first.window();
    await first.click("#input_1000");
    await first.type("12");
    await waitFor(async () => (await first.evaluate(COUNTS))[1] === "12", {what: "12 in the 1000 field"});
    const counts = await first.evaluate(COUNTS);
    const total = await first.evaluate(TOTAL);
    assert.equal(total, "රු12,000");

    await first.xdotool("windowminimize", "--sync", id);
    await waitFor(
        async () => (await netWmState(display.display, id)).includes("_NET_WM_STATE_HIDDEN"),
        {what: "the window minimized"});
    assert.notEqual(await manager.activeWindow(), id, "a minimized window is not the active one");

    const seen = new Set();
    let watching = true;
    const second = await launch(display.display, {
      inspect: false,
      env: {DBUS_SESSION_BUS_ADDRESS: bus.address},
      started: (app) => {
        (async () => {
          while (watching) {
            for (const window of await visibleWindowsOf(display.display, app.child.pid)) seen.add(window);
            await new Promise((resolve) => setTimeout(resolve, 10));
          }
        })();
      },
    });
    const ended = await second.exit();
    watching = false;
    assert.deepEqual(ended, {code: 0, signal: null}, `the second start's end (${second.stderr})`);
    assert.equal(second.stderr, "", "the second start says nothing");
    assert.deepEqual([...seen], [], "the second start's windows");

    await waitFor(
        async () => !(await netWmState(display.display, id)).includes("_NET_WM_STATE_HIDDEN"),
        {what: "the window restored"});
    await waitFor(async () => (await manager.activeWindow()) === id, {what: "the counter as the active window"});
    assert.deepEqual(await clientList(display.display), [id], "the desktop's windows: the counter's alone");
    assert.deepEqual(await first.evaluate(COUNTS), counts, "the counts");
    assert.equal(await first.evaluate(TOTAL), total, "the total");
    assert.equal(first.child.exitCode, null, "the counter still runs");

    // Not minimized: it is raised and focused again from behind another window.
    await first.xdotool("windowminimize", "--sync", id);
    await waitFor(
        async () => (await netWmState(display.display, id)).includes("_NET_WM_STATE_HIDDEN"),
        {what: "the window minimized again"});
    const third = await launch(display.display, {inspect: false, env: {DBUS_SESSION_BUS_ADDRESS: bus.address}});
    assert.deepEqual(await third.exit(), {code: 0, signal: null}, "the third start's end");
    await waitFor(async () => (await manager.activeWindow()) === id, {what: "the counter active again"});
    assert.deepEqual(await first.evaluate(COUNTS), counts, "the counts, once more");

    await quitWithCtrlQ(first);
    first = null;
  });

  test("during the counter's load, from the desktop's launcher: the counter is presented once it shows", async () => {
    // The user starts Zevrin from the launcher, goes to another window while it
    // loads (its web process is held from its first moments, so the counter's
    // window waits for its page), and starts it again. Each start carries the
    // launcher's startup id, with the time of the user's action: the first is
    // older than the click in the other window, so the window manager does not
    // give the counter the focus as it maps; the second is newer.
    const other = spawn(toolPath("drag_source"), ["700", "100", "text=elsewhere"], {
      env: {...process.env, DISPLAY: display.display},
      stdio: ["ignore", "pipe", "ignore"],
    });
    const mark = `second-start-loading-${process.pid}`;
    let counter, held;
    try {
      const otherId = await new Promise((resolve, reject) => {
        let output = "";
        other.stdout.on("data", (chunk) => {
          output += chunk;
          const ready = /ready (\d+)/.exec(output);
          if (ready) resolve(ready[1]);
        });
        other.once("exit", () => reject(new Error("the other window ended")));
      });
      await x11(display.display, "xdotool", "mousemove", "--window", otherId, "10", "10", "click", "1");
      await waitFor(async () => (await manager.activeWindow()) === otherId, {what: "the other window active"});
      const clickedAt = +(await waitFor(
          async () => /= (\d+)/.exec(await x11(display.display, "xprop", "-id", otherId, "_NET_WM_USER_TIME"))?.[1],
          {what: "the time of the click"}));

      counter = await launch(display.display, {
        connect: false,
        env: {DBUS_SESSION_BUS_ADDRESS: bus.address, DESKTOP_STARTUP_ID: `first_TIME${clickedAt - 1}`, [MARK]: mark},
        started: () => {
          held = waitFor(() => processesOfRun(mark).find(({program}) => program.endsWith("WebKitWebProcess")), {
                   interval: 5,
                   what: "the web process"
                 }).then((web) => (process.kill(web.pid, "SIGSTOP"), web));
        },
      });
      const web = await held;
      await waitFor(
          async () =>
              (await x11(
                   display.display, "gdbus", "call", "--address", bus.address, "--dest", "org.freedesktop.DBus",
                   "--object-path", "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner", appId))
                  .includes("true"),
          {what: "the counter registered on the bus"});
      const second = await launch(display.display, {
        inspect: false,
        env: {DBUS_SESSION_BUS_ADDRESS: bus.address, DESKTOP_STARTUP_ID: `second_TIME${clickedAt + 1}`},
      });
      assert.deepEqual(await second.exit(), {code: 0, signal: null}, `the second start's end (${second.stderr})`);
      const shownEarly = (await visibleWindowsOf(display.display, counter.child.pid)).length > 0;
      process.kill(web.pid, "SIGCONT");

      const id = await counter.window();
      await waitFor(async () => (await manager.activeWindow()) === id, {
        what: `the counter as the active window (${shownEarly ? "shown" : "still waiting"} as the second start ended)`,
      });
      await counter.connect();
      assert.equal(await counter.evaluate(`document.readyState`), "complete", "its page");
      await quitWithCtrlQ(counter);
    } finally {
      counter?.kill();
      other.kill();
    }
  });

  test("once the counter has ended, the next start is the counter", async () => {
    if (first) {
      first.kill();
      await first.exited;
    }
    const app = await launch(display.display, {env: {DBUS_SESSION_BUS_ADDRESS: bus.address}});
    try {
      await app.window();
      assert.deepEqual(await app.evaluate(COUNTS), ["0", "0", "0", "0", "0", "0"], "a fresh start's counts");
      await quitWithCtrlQ(app);
    } finally {
      app.kill();
    }
  });
});

describe("starts without a session bus", () => {
  let display;
  before(async () => (display = await startDisplay()));
  after(async () => display?.stop());

  test("each runs on its own, with its own window", async () => {
    // A bus whose socket, and the folder it lay in, are gone.
    const gone = mkdtempSync(join(tmpdir(), "zevrin-gone-bus-"));
    rmSync(gone, {recursive: true});
    const env = {DBUS_SESSION_BUS_ADDRESS: `unix:path=${join(gone, "bus")}`};
    const apps = [];
    try {
      apps.push(await launch(display.display, {env}));
      apps.push(await launch(display.display, {env}));
      const windows = await Promise.all(apps.map((app) => app.window()));
      assert.notEqual(windows[0], windows[1], "two windows");
      for (const app of apps) {
        assert.equal(app.child.exitCode, null, "both still run");
        assert.equal(await app.evaluate(`document.readyState`), "complete", "each shows its page");
        assert.equal(app.stderr, "", "neither says anything");
      }
      for (const app of apps) await quitWithCtrlQ(app);
    } finally {
      for (const app of apps) app.kill();
    }
  });
});
